#pragma once

#include <memory>
#include <string_view>

#include "platform/sql/Database.h"
#include "platform/sql/firebird/Status.h"

namespace kmr::platform {

// A prepared statement, which may run in any transaction of its attachment and must not outlive that.
class SqlStatement {
 public:
  SqlStatement(FirebirdHandle attachment, FirebirdHandle transaction, std::string_view sql);
  ~SqlStatement();
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;

  bool ReadsBlobs() const;
  const std::vector<SqlColumn>& Columns() const;
  SqlResult Run(FirebirdHandle transaction, const SqlParameters& parameters);
  // Whether the last run read a blob, which it does for each blob column that is not null.
  bool ReadABlob() const { return read_a_blob_; }

 private:
  class Fields;

  void Prepare(FirebirdHandle transaction, std::string_view sql);

  FirebirdHandle attachment_;
  FirebirdHandle handle_{};
  bool has_cursor_ = false;
  bool read_a_blob_ = false;
  std::unique_ptr<Fields> input_;
  std::unique_ptr<Fields> output_;
};

}  // namespace kmr::platform
