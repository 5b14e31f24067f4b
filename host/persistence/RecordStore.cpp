#include "host/persistence/RecordStore.h"

#include <algorithm>
#include <chrono>

#include "platform/runtime/Cache.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"
#include "platform/sql/Clauses.h"

namespace kmr::host {

using namespace platform;

namespace {

constexpr char kHandle[] = "HANDLE";

using Rows = std::vector<std::vector<std::string>>;

// An edit made with Firebird's own tools counts no change, and shows once what was read before it is this old.
constexpr std::chrono::seconds kLongestKept{2};

bool IsKept(std::string_view relation) { return !SameText(relation, "TkmrXML"); }

// What the rows of `sql` depend on. Lengths keep apart values that hold the separator.
std::string KeyOf(const DatabaseAddress& address, std::string_view count, std::string_view sql,
                  const SqlParameters& parameters) {
  const auto period = std::chrono::steady_clock::now().time_since_epoch() / kLongestKept;
  std::string key = Concat(address.database, "\n", count, "\n", std::to_string(period), "\n", sql);
  for (const std::optional<std::string>& value : parameters) {
    key += value ? Concat("\n", std::to_string(value->size()), ":", *value) : std::string("\nNULL");
  }
  return key;
}

// Some columns of one record, with their values.
struct Row {
  void Add(const SqlColumn& column, const TqbProduct& item) {
    const std::string value = item[column.name].AsString();
    names.push_back(column.name);
    values.push_back(value.empty() && column.type != SqlType::kText ? std::nullopt : std::optional(value));
  }

  // "(a, b) VALUES (?, ?)"
  std::string AsInsertion() const {
    return Concat("(", Join(names, ", "), ") VALUES (", Join(std::vector<std::string>(names.size(), "?"), ", "), ")");
  }

  // "a = ?, b = ?"
  std::string AsEqualities(std::string_view separator) const { return Join(names, Concat(" = ?", separator)) + " = ?"; }

  std::vector<std::string> names;
  SqlParameters values;
};

Row AllButHandle(const TqbProduct& item, std::span<const SqlColumn> columns) {
  Row row;
  for (const SqlColumn& column : columns) {
    if (column.name != kHandle && item.Has(column.name)) row.Add(column, item);
  }
  return row;
}

Row KeyOf(const TqbProduct& item, std::span<const SqlColumn> columns) {
  if (!item.Has(kHandle)) return AllButHandle(item, columns);
  return {{kHandle}, {item[kHandle].AsString()}};
}

// Gives the record's handle, or an empty text for a link.
std::string Store(SqlTransaction& transaction, const std::string& table, const TqbProduct& item, Row row) {
  if (!item.Has(kHandle)) {
    return transaction.Execute(Format("UPDATE OR INSERT INTO %s %s", table, row.AsInsertion()), row.values).Scalar();
  }
  std::string handle = item[kHandle].AsString();
  if (handle.empty()) {
    const std::string insert = Format("INSERT INTO %s %s RETURNING handle", table, row.AsInsertion());
    return transaction.Execute(insert, row.values).Scalar();
  }
  const std::string update =
      Format("UPDATE %s SET %s WHERE handle = ? RETURNING handle", table, row.AsEqualities(", "));
  row.values.emplace_back(handle);
  if (transaction.Execute(update, row.values).Scalar().empty()) {
    throw ESqlError(Fmt("O registro %s de %s não existe.", handle, table));
  }
  return handle;
}

// A long text that is short enough travels in its row: read apart, each costs the server and the client round trips
// of their own, and the rows a second reading to check them (see SqlConnection::QueryBlobs). What the rows hold in all
// stays well within the server's limit on a row.
constexpr int kCharactersInRows = 8000;

// The columns that a Load selects, each with what it reads it by: its name, or for a long text one expression that
// gives it when it is short enough to travel in its row, and another that gives it when it is not.
struct Selected {
  std::vector<std::string> expressions;
  std::vector<bool> split;  // of each column, whether it is read by two expressions

  Selected(std::span<const std::string> names, std::span<const SqlColumn> columns) {
    const auto long_texts =
        std::ranges::count_if(names, [&](const std::string& name) { return IsLongText(name, columns); });
    const int in_row = long_texts == 0 ? 0 : kCharactersInRows / static_cast<int>(long_texts);
    for (const std::string& name : names) {
      split.push_back(IsLongText(name, columns));
      if (!split.back()) {
        expressions.push_back(name);
        continue;
      }
      expressions.push_back(
          Format("CASE WHEN CHAR_LENGTH(%s) <= %d THEN CAST(%s AS VARCHAR(%d) CHARACTER SET UTF8) END", name, in_row,
                 name, in_row));
      expressions.push_back(Format("CASE WHEN CHAR_LENGTH(%s) > %d THEN %s END", name, in_row, name));
    }
  }

  // The values of a row's columns. NULL reads as an empty text, so a long text is the one of its two that is not.
  std::vector<std::string> Values(std::vector<std::string> row) const {
    std::vector<std::string> values;
    auto next = row.begin();
    for (const bool two : split) {
      values.push_back(std::move(*next++));
      if (two) {
        if (values.back().empty()) values.back() = std::move(*next);
        ++next;
      }
    }
    return values;
  }

 private:
  static bool IsLongText(const std::string& name, std::span<const SqlColumn> columns) {
    return std::ranges::find_if(columns, [&](const SqlColumn& column) {
             return column.long_text && column.name == name;
           }) != columns.end();
  }
};

std::string OrderByHandles(std::span<const SqlColumn> columns) {
  std::vector<std::string> handles;
  for (const SqlColumn& column : columns) {
    if (column.name.starts_with(kHandle)) handles.push_back(column.name);
  }
  return Join(handles, ", ");
}

}  // namespace

void RecordStore::Load(TqbProductList& list, const Selection& selection) {
  const std::vector<SqlColumn>& columns = ColumnsOf(list.ItensName());
  const std::vector<std::string> names = ParseColumnList(selection.columns, columns);
  const Selected selected(names, columns);
  std::string sql = Concat("SELECT ", Join(selected.expressions, ", "), " FROM ", list.ItensName());
  SqlCondition where;
  if (!TrimView(selection.filter).empty()) {
    where = ParseFilter(selection.filter, columns, FilterGrammar::kFull);
    sql += " WHERE " + where.sql;
  }
  const std::string order = selection.order.empty() ? OrderByHandles(columns) : ParseOrder(selection.order, columns);
  if (!order.empty()) sql += " ORDER BY " + order;
  if (selection.skip > 0) sql += Format(" OFFSET %d ROWS", selection.skip);
  if (selection.limit > 0) sql += Format(" FETCH FIRST %d ROWS ONLY", selection.limit);

  const auto read = [&] {
    Rows rows;
    for (std::vector<std::string>& row : database_.Query(sql, where.parameters).rows)
      rows.push_back(selected.Values(std::move(row)));
    return std::make_shared<const Rows>(std::move(rows));
  };
  const bool kept = IsKept(list.ItensName()) && ReadBefore(list.ItensName());
  const std::optional<std::string> count = kept ? ChangeCount() : std::nullopt;
  const std::shared_ptr<const Rows> rows =
      count ? CachedByKey<Rows>(KeyOf(database_.Address(), *count, sql, where.parameters), read) : read();
  for (const std::vector<std::string>& row : *rows) {
    TqbProduct& item = list.Items(list.AddProduct());
    for (std::size_t index = 0; index < names.size(); ++index) {
      if (item.Has(names[index])) item[names[index]].SetAsString(row[index]);
    }
  }
}

void RecordStore::Save(TqbProductList& list, const Links& links) {
  const std::vector<SqlColumn>& columns = ColumnsOf(list.ItensName());
  const std::vector<SqlColumn>* link_columns = links.list ? &ColumnsOf(links.list->ItensName()) : nullptr;
  std::vector<std::string> handles;
  database_.Transact([&](SqlTransaction& transaction) {
    for (const TqbProduct* item : list) {
      handles.push_back(Store(transaction, list.ItensName(), *item, AllButHandle(*item, columns)));
    }
    if (!link_columns) return;
    const std::string owner = handles.empty() ? std::string() : handles.front();
    for (TqbProduct* link : *links.list) {
      (*link)[links.handle_column].SetAsString(owner);
      Store(transaction, links.list->ItensName(), *link, AllButHandle(*link, *link_columns));
    }
  });
  CountChange(list.ItensName());
  // Only now do the handles name records.
  for (int index = 0; index < list.Count(); ++index) {
    if (!handles[index].empty()) list.Items(index)[kHandle].SetAsString(handles[index]);
  }
}

void RecordStore::Delete(const TqbProductList& list) {
  const std::vector<SqlColumn>& columns = ColumnsOf(list.ItensName());
  database_.Transact([&](SqlTransaction& transaction) {
    for (const TqbProduct* item : list) {
      const Row key = KeyOf(*item, columns);
      transaction.Execute(Format("DELETE FROM %s WHERE %s", list.ItensName(), key.AsEqualities(" AND ")), key.values);
    }
  });
  CountChange(list.ItensName());
}

void CountChange(Database& database) {
  database.Transact([](SqlTransaction& transaction) {
    transaction.Execute(Concat("SELECT GEN_ID(", kChangeCount, ", 1) FROM RDB$DATABASE"));
  });
}

bool RecordStore::ReadBefore(const std::string& relation) {
  const std::lock_guard lock(mutex_);
  return !read_.insert(relation).second;
}

// Read before the rows, so that rows kept under a count are never older than it.
std::optional<std::string> RecordStore::ChangeCount() {
  if (!counts_changes_) return std::nullopt;
  try {
    return database_.Query(Concat("SELECT GEN_ID(", kChangeCount, ", 0) FROM RDB$DATABASE")).Scalar();
  } catch (const ESqlUnreachable&) {
    throw;
  } catch (const ESqlError&) {
    counts_changes_ = false;
    return std::nullopt;
  }
}

// After the commit, so that whoever reads the new count also reads the change. The change stands even when this fails,
// and a failure here would have it made again.
void RecordStore::CountChange(std::string_view relation) {
  if (!counts_changes_ || !IsKept(relation)) return;
  try {
    host::CountChange(database_);
  } catch (const ESqlError&) {
  }
}

const std::vector<SqlColumn>& RecordStore::ColumnsOf(const std::string& relation) {
  {
    const std::lock_guard lock(mutex_);
    if (const auto known = columns_.find(relation); known != columns_.end()) return known->second;
  }
  static const Regex kName(R"(^[A-Za-z][A-Za-z0-9_]*\z)");
  if (!kName.IsMatch(relation)) throw ESqlError(Fmt("Tipo de registro inválido: \"%s\".", relation));
  std::vector<SqlColumn> described = database_.Describe("SELECT * FROM " + relation);
  const std::lock_guard lock(mutex_);
  return columns_.try_emplace(relation, std::move(described)).first->second;
}

}  // namespace kmr::host
