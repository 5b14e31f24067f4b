#include "platform/sql/firebird/Statement.h"

#include <ibase.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/Finally.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

constexpr int kNullable = 1;  // the low bit of a field's type
constexpr short kUtf8 = 4;    // as the subtype of a text
constexpr short kMaxNumberText = 64;
constexpr std::size_t kMaxText = 32765;
constexpr ISC_STATUS kNoMoreRows = 100;

int BaseType(const XSQLVAR& field) { return field.sqltype & ~kNullable; }

SqlType TypeOf(const XSQLVAR& field) {
  switch (BaseType(field)) {
    case SQL_TYPE_DATE: return SqlType::kDate;
    case SQL_TIMESTAMP: return SqlType::kTimestamp;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_FLOAT:
    case SQL_DOUBLE: return SqlType::kNumber;
    default: return SqlType::kText;
  }
}

bool IsDate(SqlType type) { return type == SqlType::kDate || type == SqlType::kTimestamp; }

// Dates do not go as text: Firebird would take 01/02/2020 for the second of January.
ISC_TIMESTAMP ParseDate(std::string_view text) {
  const auto iso = TryParseIsoDateTime(ReplaceFirst(TrimView(text), " ", "T"));
  const DateTimeFields date = DecodeDateTime(iso ? iso->wall_clock : StrToDateTime(text));
  const std::tm fields = {date.second, date.minute, date.hour, date.day, date.month - 1, date.year - 1900};
  ISC_TIMESTAMP stamp;
  isc_encode_timestamp(&fields, &stamp);
  return stamp;
}

std::string FormatDate(const ISC_TIMESTAMP& stamp, SqlType type) {
  std::tm fields;
  isc_decode_timestamp(&stamp, &fields);
  return Format(type == SqlType::kDate ? "%.2d/%.2d/%.4d" : "%.2d/%.2d/%.4d %.2d:%.2d:%.2d", fields.tm_mday,
                fields.tm_mon + 1, fields.tm_year + 1900, fields.tm_hour, fields.tm_min, fields.tm_sec);
}

template <class T>
void Store(const XSQLVAR& field, const T& value) {
  std::memcpy(field.sqldata, &value, sizeof value);
}

template <class T>
T Fetch(const XSQLVAR& field) {
  T value;
  std::memcpy(&value, field.sqldata, sizeof value);
  return value;
}

ISC_QUAD WriteBlob(FirebirdHandle attachment, FirebirdHandle transaction, std::string_view text) {
  FirebirdStatus status;
  FirebirdHandle blob{};
  ISC_QUAD id{};
  isc_create_blob2(status, &attachment, &transaction, &blob, &id, 0, nullptr);
  status.Check();
  for (std::size_t at = 0; at < text.size(); at += kMaxText) {
    const std::string_view segment = text.substr(at, kMaxText);
    isc_put_segment(status, &blob, static_cast<unsigned short>(segment.size()), segment.data());
    status.Check();
  }
  isc_close_blob(status, &blob);
  status.Check();
  return id;
}

std::string ReadBlob(FirebirdHandle attachment, FirebirdHandle transaction, ISC_QUAD id) {
  FirebirdStatus status;
  FirebirdHandle blob{};
  isc_open_blob2(status, &attachment, &transaction, &blob, &id, 0, nullptr);
  status.Check();
  const Finally close([&] { isc_close_blob(FirebirdStatus(), &blob); });
  std::string text;
  char segment[kMaxText];
  while (true) {
    unsigned short size = 0;
    const ISC_STATUS outcome = isc_get_segment(status, &blob, &size, sizeof segment, segment);
    if (outcome == isc_segstr_eof) return text;
    if (outcome != isc_segment) status.Check();
    text.append(segment, size);
  }
}

bool HasCursor(FirebirdHandle statement) {
  FirebirdStatus status;
  const char request = isc_info_sql_stmt_type;
  char answer[16] = {};  // the request, two bytes of size, the value
  isc_dsql_sql_info(status, &statement, 1, &request, sizeof answer, answer);
  status.Check();
  return answer[3] == isc_info_sql_stmt_select || answer[3] == isc_info_sql_stmt_select_for_upd;
}

}  // namespace

// The parameters or the columns of a statement. All but blobs and dates go as text, which the engine converts.
class SqlStatement::Fields {
 public:
  using Describe = decltype(isc_dsql_describe);

  Fields(FirebirdHandle attachment, FirebirdHandle statement, Describe* describe) : attachment_(attachment) {
    DescribeUpTo(1, statement, describe);
    if (Count() > 1) DescribeUpTo(Count(), statement, describe);
    buffers_.resize(Count());
    nulls_.resize(Count());
    for (std::size_t index = 0; index < Count(); ++index) Adopt(index);
  }

  XSQLDA* Native() { return reinterpret_cast<XSQLDA*>(storage_.data()); }
  std::size_t Count() { return Native()->sqld; }
  const std::vector<SqlColumn>& Columns() const { return columns_; }
  bool HasBlobs() const { return has_blobs_; }

  void Bind(FirebirdHandle transaction, const SqlParameters& values) {
    if (values.size() != Count())
      throw ESqlError(Fmt("O comando SQL pede %d valores, não %d.", Count(), values.size()));
    for (std::size_t index = 0; index < Count(); ++index) {
      nulls_[index] = values[index] ? 0 : -1;
      if (values[index]) Write(transaction, index, *values[index]);
    }
  }

  // Sets `read_a_blob` when the row has a blob that is not null.
  std::vector<std::string> ReadRow(FirebirdHandle transaction, bool& read_a_blob) {
    std::vector<std::string> row(Count());
    for (std::size_t index = 0; index < Count(); ++index) {
      if (nulls_[index] != 0) continue;
      row[index] = Read(transaction, index);
      if (BaseType(Field(index)) == SQL_BLOB) read_a_blob = true;
    }
    return row;
  }

 private:
  // The fields run on past the declared end of the structure.
  XSQLVAR& Field(std::size_t index) {
    return reinterpret_cast<XSQLVAR*>(storage_.data() + offsetof(XSQLDA, sqlvar))[index];
  }

  void DescribeUpTo(std::size_t count, FirebirdHandle statement, Describe* describe) {
    storage_.assign(XSQLDA_LENGTH(count), 0);
    Native()->version = SQLDA_VERSION1;
    Native()->sqln = static_cast<short>(count);
    FirebirdStatus status;
    describe(status, &statement, SQLDA_VERSION1, Native());
    status.Check();
  }

  void Adopt(std::size_t index) {
    XSQLVAR& field = Field(index);
    columns_.push_back({std::string(field.aliasname, field.aliasname_length), TypeOf(field),
                        BaseType(field) == SQL_BLOB && field.sqlsubtype == isc_blob_text});
    if (IsDate(TypeOf(field))) {
      field.sqltype = SQL_TIMESTAMP;
      field.sqllen = sizeof(ISC_TIMESTAMP);
    } else if (BaseType(field) == SQL_BLOB) {
      has_blobs_ = true;
    } else {
      field.sqltype = SQL_VARYING;
      field.sqlsubtype = kUtf8;
      field.sqlscale = 0;
      field.sqllen = std::max<short>(field.sqllen, 4 * kMaxNumberText);
    }
    field.sqltype |= kNullable;
    field.sqlind = &nulls_[index];
    buffers_[index].resize(sizeof(short) + field.sqllen);
    field.sqldata = buffers_[index].data();
  }

  void Write(FirebirdHandle transaction, std::size_t index, std::string_view value) {
    const XSQLVAR& field = Field(index);
    if (BaseType(field) == SQL_BLOB) return Store(field, WriteBlob(attachment_, transaction, value));
    if (BaseType(field) == SQL_TIMESTAMP) return Store(field, ParseDate(value));
    if (std::cmp_greater(value.size(), field.sqllen)) {
      throw ESqlError(Fmt("O valor \"%.40s...\" é longo demais para o banco de dados.", value));
    }
    Store(field, static_cast<short>(value.size()));
    value.copy(field.sqldata + sizeof(short), value.size());
  }

  std::string Read(FirebirdHandle transaction, std::size_t index) {
    const XSQLVAR& field = Field(index);
    if (BaseType(field) == SQL_BLOB) return ReadBlob(attachment_, transaction, Fetch<ISC_QUAD>(field));
    if (BaseType(field) == SQL_TIMESTAMP) return FormatDate(Fetch<ISC_TIMESTAMP>(field), columns_[index].type);
    return std::string(field.sqldata + sizeof(short), Fetch<short>(field));
  }

  FirebirdHandle attachment_;
  std::vector<char> storage_;
  std::vector<SqlColumn> columns_;
  std::vector<std::vector<char>> buffers_;
  std::vector<short> nulls_;
  bool has_blobs_ = false;
};

SqlStatement::SqlStatement(FirebirdHandle attachment, FirebirdHandle transaction, std::string_view sql)
    : attachment_(attachment) {
  FirebirdStatus status;
  isc_dsql_allocate_statement(status, &attachment_, &handle_);
  status.Check();
  try {
    Prepare(transaction, sql);
  } catch (...) {
    isc_dsql_free_statement(status, &handle_, DSQL_drop);
    throw;
  }
}

SqlStatement::~SqlStatement() { isc_dsql_free_statement(FirebirdStatus(), &handle_, DSQL_drop); }

void SqlStatement::Prepare(FirebirdHandle transaction, std::string_view sql) {
  FirebirdStatus status;
  isc_dsql_prepare(status, &transaction, &handle_, 0, std::string(sql).c_str(), SQL_DIALECT_V6, nullptr);
  status.Check();
  has_cursor_ = HasCursor(handle_);
  input_ = std::make_unique<Fields>(attachment_, handle_, isc_dsql_describe_bind);
  output_ = std::make_unique<Fields>(attachment_, handle_, isc_dsql_describe);
}

bool SqlStatement::ReadsBlobs() const { return output_->HasBlobs(); }

const std::vector<SqlColumn>& SqlStatement::Columns() const { return output_->Columns(); }

SqlResult SqlStatement::Run(FirebirdHandle transaction, const SqlParameters& parameters) {
  input_->Bind(transaction, parameters);
  XSQLDA* const returned = !has_cursor_ && output_->Count() > 0 ? output_->Native() : nullptr;
  FirebirdStatus status;
  isc_dsql_execute2(status, &transaction, &handle_, SQLDA_VERSION1, input_->Native(), returned);
  status.Check();

  SqlResult result{.columns = output_->Columns()};
  read_a_blob_ = false;
  if (returned) result.rows.push_back(output_->ReadRow(transaction, read_a_blob_));
  if (!has_cursor_) return result;

  const Finally close([&] { isc_dsql_free_statement(FirebirdStatus(), &handle_, DSQL_close); });
  while (isc_dsql_fetch(status, &handle_, SQLDA_VERSION1, output_->Native()) != kNoMoreRows) {
    status.Check();
    result.rows.push_back(output_->ReadRow(transaction, read_a_blob_));
  }
  return result;
}

}  // namespace kmr::platform
