#pragma once

// Firebird databases, of the installation or on a server named in the settings. Values travel as text and are always
// bound, never written into the SQL. Numbers are exact and have a decimal point ("17.70"). Dates and times are read in
// the regional form, and may be written in that form or as yyyy-mm-dd. A failure throws ESqlError: ESqlUnreachable when
// the database could not be reached (ESqlUnanswered when its server stopped answering), ESqlRefused when it refused a
// statement, and a value that is no date EConvertError. A lack of memory in the client throws std::bad_alloc.

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Exception.h"

namespace kmr::platform {

KMR_EXCEPTION(ESqlError, Exception);
KMR_EXCEPTION(ESqlUnreachable, ESqlError);  // the server is down, or the connection to it was lost
// The server took the connection or the call and left it unanswered past its bound: it was stopped, or it hangs. The
// message says so, and what to do; calling again does not help until the server answers again.
KMR_EXCEPTION(ESqlUnanswered, ESqlUnreachable);
// The connection was lost, or left unanswered, while the server committed: what the transaction wrote may or may not
// have been stored, and the message says so.
KMR_EXCEPTION(ESqlUnconfirmed, ESqlUnreachable);
KMR_EXCEPTION(ESqlRefused, ESqlError);     // in Firebird's own words, which are meant for a log
KMR_EXCEPTION(ESqlConflict, ESqlRefused);  // with a unique key, or with a change that another transaction made

struct DatabaseAddress {
  // "server:path" or "server/port:path" names a database on a server. Anything else is the path of one that the
  // installation's own server serves (see LocalServer.h), with a login of its own; a relative path lies under the host
  // program's folder.
  std::string database;
  std::string user;
  std::string password;

  bool operator==(const DatabaseAddress&) const = default;
  bool IsLocal() const;
  std::string LocalFile() const;
};

enum class SqlType { kText, kNumber, kDate, kTimestamp };

struct SqlColumn {
  std::string name;
  SqlType type = SqlType::kText;
  bool long_text = false;  // a text of any length, which the server keeps apart from its row (a text blob)
};

// One value per "?", where nothing stands for NULL.
using SqlParameters = std::vector<std::optional<std::string>>;

struct SqlResult {
  // The first column of the first row; empty when there is no row.
  std::string Scalar() const { return rows.empty() ? "" : rows.front().front(); }

  std::vector<SqlColumn> columns;
  std::vector<std::vector<std::string>> rows;  // NULL reads as an empty text
};

class SqlConnection;

// The statements of one transaction; see Database::Transact.
class SqlTransaction {
 public:
  explicit SqlTransaction(SqlConnection& connection) : connection_(connection) {}

  // Runs any statement, and gives the rows of a SELECT or the one row of a RETURNING clause.
  SqlResult Execute(std::string_view sql, const SqlParameters& parameters = {});

  // Runs a script that isql-fb would also take: statements that end in ";" or in what "SET TERM" chose, with "--"
  // comments.
  void RunScript(std::string_view script);

 private:
  SqlConnection& connection_;
};

// A pool of connections to one database, shared by all threads. A connection is opened when none is idle, and one
// that has broken is replaced, so a restart of the server fails only the calls made while it is away.
class Database {
 public:
  explicit Database(DatabaseAddress address);
  ~Database();

  // Makes an empty UTF-8 database; an existing one is a failure.
  static void Create(const DatabaseAddress& address);

  const DatabaseAddress& Address() const { return address_; }

  // Reads committed data. It writes nothing to the disk, so it is far cheaper than a transaction.
  SqlResult Query(std::string_view sql, const SqlParameters& parameters = {});

  // The columns that a SELECT gives, without running it, which takes fewer calls to the server than reading none of its
  // rows.
  std::vector<SqlColumn> Describe(std::string_view sql);

  // Opens a connection on a thread of its own while the caller goes on; the first call that needs one waits for it
  // and takes it. When the database could not be reached, that call fails as the opening did, without looking again;
  // any other failure it meets again, and reports.
  void OpenAhead();

  // Commits what `work` did, durably, or undoes all of it when `work` throws. Waits up to 30 s for another writer.
  // Throws ESqlUnconfirmed when the commit's outcome cannot be known.
  void Transact(const std::function<void(SqlTransaction&)>& work);

  // A script as one transaction. A table that it creates can be filled only by a later one.
  void RunScript(std::string_view script);

 private:
  std::unique_ptr<SqlConnection> Connect(const std::function<void(SqlConnection&)>& first_call);
  std::unique_ptr<SqlConnection> TakeIdle();
  void Release(std::unique_ptr<SqlConnection> connection);

  const DatabaseAddress address_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<SqlConnection>> idle_;
  std::future<void> opening_;  // the one that OpenAhead opens; last, so that it is waited for first
};

// Stops the database engine of this process, so that none of its threads still runs while the program exits. A
// program's main calls it last, after every Database is gone: nothing can be opened afterwards.
void ShutDownDatabaseEngine() noexcept;

// For a program that ends by ExitProgram: from now on a Database that is destroyed leaves its connections open, and the
// server closes each when the process has ended, rather than answer a detach that the program would wait for. Nothing
// is lost, for the same reasons as there; under the sanitizers the engine's shutdown closes them.
void LeaveConnectionsToTheServer() noexcept;

// Ends a program that used databases with `code`, once every Database is gone and the standard streams are flushed.
// The client library stops itself as it is unloaded, and sleeps 50 ms in doing so, which would double the time of a
// command; so the process ends without the finalisers and the destructors of static storage. Nothing is lost: every
// write is durable where it is made, and the server rolls back what a client leaves open. Under the sanitizers, whose
// checks run at a normal exit, the engine is shut down and the exit is normal.
[[noreturn]] void ExitProgram(int code);

}  // namespace kmr::platform
