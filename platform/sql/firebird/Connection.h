#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sql/Database.h"
#include "platform/sql/firebird/Statement.h"

namespace kmr::platform {

// One attachment to a database, with the statements that it has prepared. It serves one thread at a time. Each call
// fails with ESqlUnanswered when its server leaves it unanswered past its bound; the constructor throws ESqlError when
// the thread that watches for that cannot be started.
class SqlConnection {
 public:
  enum Mode { kAttach, kCreate };

  SqlConnection(const DatabaseAddress& address, Mode mode);
  ~SqlConnection();
  SqlConnection(const SqlConnection&) = delete;
  SqlConnection& operator=(const SqlConnection&) = delete;

  bool IsAlive();
  // Whether the client ran out of memory in a call of this connection, after which it makes no call of the client
  // again, not even to detach: the client's state can no longer be trusted, and its next call may crash.
  bool Spent() const noexcept { return spent_; }

  // Detaches, leaving to the server what it does not answer by `deadline`. The destructor closes within a second.
  void Close(std::chrono::steady_clock::time_point deadline) noexcept;

  // Reads outside the transaction below.
  SqlResult Query(std::string_view sql, const SqlParameters& parameters);
  // The columns that a query gives, from its preparation alone.
  std::vector<SqlColumn> Describe(std::string_view sql);

  void Begin();
  SqlResult Execute(std::string_view sql, const SqlParameters& parameters);
  void Commit();
  void Rollback() noexcept;  // does nothing after Commit

 private:
  void Open(const DatabaseAddress& address, const std::string& name, Mode mode);
  void Start(FirebirdHandle& transaction, std::string_view options);
  SqlResult QueryBlobs(SqlStatement& statement, const SqlParameters& parameters);
  SqlStatement& Prepared(FirebirdHandle transaction, std::string_view sql);
  template <class Call>
  auto Watched(const Call& call);

  bool local_ = false;  // served by the installation's own server
  bool spent_ = false;
  bool held_ = false;  // counted among the connections that hold it for this process
  FirebirdHandle attachment_{};
  FirebirdHandle reading_{};
  FirebirdHandle writing_{};
  int queries_while_reading_ = 0;
  std::map<std::string, std::unique_ptr<SqlStatement>, std::less<>> prepared_;
};

}  // namespace kmr::platform
