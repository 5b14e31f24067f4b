#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "infra/kmrBasicTypes.h"
#include "platform/sql/Database.h"

namespace kmr::host {

// Product lists kept in a database. An item type is the table or view of that name, and an element the column of that
// name; the other elements and columns are left alone. All threads share one store.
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

  // Each is one transaction. The key of a table is "handle", or else all its columns, so a link is stored only once.
  void Save(TqbProductList& list);
  void Delete(const TqbProductList& list);

 private:
  const std::vector<platform::SqlColumn>& ColumnsOf(const std::string& relation);

  platform::Database database_;
  std::mutex mutex_;
  std::map<std::string, std::vector<platform::SqlColumn>> columns_;
};

}  // namespace kmr::host
