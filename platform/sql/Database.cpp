#include "platform/sql/Database.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <system_error>
#include <thread>

#include "platform/runtime/Finally.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"
#include "platform/sql/LocalServer.h"
#include "platform/sql/firebird/Connection.h"

namespace kmr::platform {
namespace {

constexpr std::size_t kMaxIdleConnections = 16;

std::atomic<bool> connections_left = false;

// Those of the databases destroyed since; never destroyed itself, as the engine may already be shut down by then.
void Leave(std::vector<std::unique_ptr<SqlConnection>>& connections) {
  static std::mutex mutex;
  static auto* const left = new std::vector<std::unique_ptr<SqlConnection>>;
  const std::lock_guard lock(mutex);
  left->reserve(left->size() + connections.size());  // the one step that may fail, before any is moved
  std::ranges::move(connections, std::back_inserter(*left));
  connections.clear();
}

std::vector<std::string> SplitScript(std::string_view script) {
  static const Regex kSetTerm(R"((?i)^SET\s+TERM\s+(\S+)$)");
  std::vector<std::string> statements;
  std::string terminator = ";";
  std::string pending;
  bool quoted = false;
  for (std::size_t at = 0; at < script.size();) {
    const std::string_view rest = script.substr(at);
    if (!quoted && rest.starts_with("--")) {
      at = script.find('\n', at);
    } else if (!quoted && rest.starts_with(terminator)) {
      at += terminator.size();
      const std::string statement = Trim(std::exchange(pending, ""));
      if (kSetTerm.IsMatch(statement)) {
        terminator = kSetTerm.Extract(statement);
      } else {
        statements.push_back(statement);
      }
    } else {
      if (script[at] == '\'') quoted = !quoted;
      pending += script[at++];
    }
  }
  if (!TrimView(pending).empty()) throw ESqlError("Comando SQL sem terminador: " + Trim(pending));
  return statements;
}

}  // namespace

bool DatabaseAddress::IsLocal() const {
  static const Regex kServer(R"(^(\[[^\]]+\]|[^/\\:]+)(/\w+)?:)");
  return !kServer.IsMatch(database);
}

std::string DatabaseAddress::LocalFile() const {
  const bool rooted = !database.empty() && IsPathSeparator(database.front());
  return ExpandFileName(rooted ? database : HostFolder() + database);
}

SqlResult SqlTransaction::Execute(std::string_view sql, const SqlParameters& parameters) {
  return connection_.Execute(sql, parameters);
}

void SqlTransaction::RunScript(std::string_view script) {
  for (const std::string& statement : SplitScript(script)) Execute(statement);
}

Database::Database(DatabaseAddress address) : address_(std::move(address)) {}

Database::~Database() {
  // One bound for them all, as each is closed only when the server answers at once.
  if (opening_.valid()) opening_.wait();
  if (connections_left) {
    try {
      Leave(idle_);
      return;
    } catch (const std::bad_alloc&) {
      // Closed below, then.
    }
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  for (const auto& connection : idle_) connection->Close(deadline);
}

void Database::Create(const DatabaseAddress& address) { const SqlConnection created(address, SqlConnection::kCreate); }

SqlResult Database::Query(std::string_view sql, const SqlParameters& parameters) {
  SqlResult result;
  Release(Connect([&](SqlConnection& connection) { result = connection.Query(sql, parameters); }));
  return result;
}

std::vector<SqlColumn> Database::Describe(std::string_view sql) {
  std::vector<SqlColumn> columns;
  Release(Connect([&](SqlConnection& connection) { columns = connection.Describe(sql); }));
  return columns;
}

void Database::Transact(const std::function<void(SqlTransaction&)>& work) {
  auto connection = Connect([](SqlConnection& candidate) { candidate.Begin(); });
  const Finally release([&] {
    connection->Rollback();
    Release(std::move(connection));
  });
  SqlTransaction transaction(*connection);
  work(transaction);
  connection->Commit();
}

void Database::RunScript(std::string_view script) {
  Transact([&](SqlTransaction& transaction) { transaction.RunScript(script); });
}

// A connection that died while idle shows it only when used. `first_call` changes no data, so it may be repeated.
std::unique_ptr<SqlConnection> Database::Connect(const std::function<void(SqlConnection&)>& first_call) {
  while (true) {
    auto connection = TakeIdle();
    const bool was_idle = connection != nullptr;
    if (!was_idle) connection = std::make_unique<SqlConnection>(address_, SqlConnection::kAttach);
    try {
      first_call(*connection);
      return connection;
    } catch (const ESqlUnanswered&) {
      // Its server took the call and said nothing: another connection would wait as long again.
      throw;
    } catch (const Exception&) {
      if (connection->IsAlive()) {
        Release(std::move(connection));
        throw;
      }
      if (!was_idle) throw;
    }
  }
}

void Database::OpenAhead() {
  // What the engine reads from the environment is set here, before another thread runs.
  PrepareDatabaseClient();
  const std::lock_guard lock(mutex_);
  if (opening_.valid()) return;
  try {
    opening_ = std::async(std::launch::async, [this] {
      try {
        Release(std::make_unique<SqlConnection>(address_, SqlConnection::kAttach));
      } catch (const ESqlUnreachable&) {
        // The first call meets this failure: the look for the server, or the connection, would wait as long again.
        throw;
      } catch (const std::exception&) {
        // The first call opens one itself, and says why it cannot.
      }
    });
    // A thread just made waits for its maker's turn at the processor to end, which takes milliseconds while others
    // are idle; the caller will wait for the opening, and not for what it does meanwhile.
    std::this_thread::yield();
  } catch (const std::system_error&) {
    // No thread to be had: likewise.
  }
}

void LeaveConnectionsToTheServer() noexcept { connections_left = true; }

std::unique_ptr<SqlConnection> Database::TakeIdle() {
  std::future<void> opening;
  {
    const std::lock_guard lock(mutex_);
    opening = std::move(opening_);
  }
  if (opening.valid()) opening.get();
  const std::lock_guard lock(mutex_);
  if (idle_.empty()) return nullptr;
  auto connection = std::move(idle_.back());
  idle_.pop_back();
  return connection;
}

void Database::Release(std::unique_ptr<SqlConnection> connection) {
  if (connection->Spent()) return;
  const std::lock_guard lock(mutex_);
  if (idle_.size() < kMaxIdleConnections) idle_.push_back(std::move(connection));
}

}  // namespace kmr::platform
