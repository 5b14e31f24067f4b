#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "infra/kmrBasicTypes.h"
#include "platform/sql/Database.h"

namespace kmr::host {

// The sequence that counts the changes of a rules database.
inline constexpr std::string_view kChangeCount = "KMR_ALTERACOES";

// Adds one to it, so that every store reads anew. Throws ESqlError.
void CountChange(platform::Database& database);

// Product lists kept in a database. An item type is the table or view of that name, and an element the column of that
// name; the other elements and columns are left alone. All threads share one store.
//
// The rows that a Load reads are kept in the process-wide cache for two seconds at most, and while the database's count
// of changes stays the same, so that a request pays one small query for them; but not those of a table's first Load in
// the process, which a command that reads each table once would pay that query for in vain. Each Save or Delete counts
// a change once it is committed, so the next Load of any process that shares the database reads anew. Stored XML is
// neither kept nor counted, since every validation may write it; nor is anything of a database that has no count.
class RecordStore {
 public:
  // The texts are those of platform/sql/Clauses.h. Without an order, rows come by their handles.
  struct Selection {
    std::string_view columns;
    std::string_view filter;
    std::string_view order;
    int skip = 0;
    int limit = 0;  // 0 for all
  };

  explicit RecordStore(platform::DatabaseAddress address) : database_(std::move(address)) {}

  void Load(TqbProductList& list, const Selection& selection);

  const platform::DatabaseAddress& Address() const { return database_.Address(); }

  // See Database::OpenAhead.
  void OpenAhead() { database_.OpenAhead(); }

  // Items of another type, saved after those of a list, whose column `handle_column` takes the handle that its first
  // item got.
  struct Links {
    TqbProductList* list;  // none when null
    std::string_view handle_column;
  };

  // Each is one transaction, with the links if any. The key of a table is "handle", or else all its columns, so a link
  // is stored only once.
  void Save(TqbProductList& list, const Links& links = {});
  void Delete(const TqbProductList& list);

 private:
  const std::vector<platform::SqlColumn>& ColumnsOf(const std::string& relation);
  bool ReadBefore(const std::string& relation);
  std::optional<std::string> ChangeCount();
  void CountChange(std::string_view relation);

  platform::Database database_;
  std::atomic<bool> counts_changes_ = true;
  std::mutex mutex_;
  std::map<std::string, std::vector<platform::SqlColumn>> columns_;
  std::set<std::string> read_;  // the relations that a Load has read
};

}  // namespace kmr::host
