#include "platform/sql/firebird/Connection.h"

#include <dirent.h>
#include <ibase.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/runtime/Finally.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Text.h"
#include "platform/sql/LocalServer.h"

namespace kmr::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxPreparedStatements = 64;
constexpr char kConnectTimeOutSeconds = 10;
constexpr char kLockTimeOutSeconds = 30;
constexpr auto kLocalServerPatience = std::chrono::seconds(5);

// Starting a transaction writes to the disk, so queries share one of the kind that holds back no garbage collection.
// It does hoard their temporary blobs, which is why it is renewed now and then.
constexpr char kReadOptions[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version};
constexpr int kQueriesPerTransaction = 1000;

// The longest that a sound server keeps a call waiting is a writer's wait for a row that another one holds.
constexpr auto kCallBound = std::chrono::seconds(2 * kLockTimeOutSeconds);
// The whole attach, its handshake and login included.
constexpr auto kConnectBound = std::chrono::seconds(kConnectTimeOutSeconds);
// What ends a connection that is no longer needed: it holds nothing uncommitted, so a server that does not answer at
// once is left to undo the rest, as for a process that ended.
constexpr auto kCloseBound = std::chrono::seconds(1);

constexpr char kSnapshotOptions[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency};

constexpr char kWriteOptions[] = {isc_tpb_version3,
                                  isc_tpb_write,
                                  isc_tpb_read_committed,
                                  isc_tpb_no_rec_version,
                                  isc_tpb_wait,
                                  isc_tpb_lock_timeout,
                                  1,
                                  kLockTimeOutSeconds};

std::string AttachOptions(const DatabaseAddress& address, SqlConnection::Mode mode) {
  std::string options(1, isc_dpb_version1);
  const auto add = [&options](int tag, std::string_view value) {
    if (value.size() > 255) throw ESqlError("O usuário ou a senha do banco de dados é longo demais.");
    options.append({static_cast<char>(tag), static_cast<char>(value.size())}).append(value);
  };
  add(isc_dpb_utf8_filename, "");
  add(isc_dpb_lc_ctype, "UTF8");
  add(isc_dpb_sql_dialect, std::string{SQL_DIALECT_V6});
  add(isc_dpb_user_name, address.user);
  add(isc_dpb_password, address.password);
  add(isc_dpb_connect_timeout, std::string{kConnectTimeOutSeconds});
  if (mode == SqlConnection::kCreate) add(isc_dpb_set_db_charset, "UTF8");
  return options;
}

// The installation's server that this process holds connections to. While one is open no other process replaces that
// server (see OnLocalServer), so a further connection needs no look for it.
class HeldServer {
 public:
  static HeldServer& Instance() {
    // Never destroyed, as connections may outlive the destructors of static storage.
    static auto* const held = new HeldServer;
    return *held;
  }

  std::optional<DatabaseAddress> For(std::string_view file) {
    const std::lock_guard lock(mutex_);
    if (connections_ == 0) return std::nullopt;
    DatabaseAddress address = served_;
    address.database = Concat(server_, file);
    return address;
  }

  void Add(const DatabaseAddress& served, std::string_view file) {
    const std::lock_guard lock(mutex_);
    ++connections_;
    served_ = served;
    server_ = served.database.substr(0, served.database.size() - file.size());
  }

  void Remove() noexcept {
    const std::lock_guard lock(mutex_);
    --connections_;
  }

 private:
  std::mutex mutex_;
  int connections_ = 0;
  DatabaseAddress served_;
  std::string server_;  // the address of served_ without its file
};

// The port of the server that `database` ("host/port:path", "host:path", "[address]/port:path") names.
int ServerPort(std::string_view database) {
  constexpr int kDefaultPort = 3050;
  const std::size_t host_end = database.starts_with('[') ? database.find(']') : database.find_first_of("/:");
  if (host_end == std::string_view::npos) return kDefaultPort;
  const std::size_t slash = database.find_first_of("/:", host_end);
  if (slash == std::string_view::npos || database[slash] != '/') return kDefaultPort;
  const std::string service(database.substr(slash + 1, database.find(':', slash) - slash - 1));
  if (!service.empty() && service.find_first_not_of("0123456789") == std::string::npos) return std::stoi(service);
  const servent* entry = getservbyname(service.c_str(), "tcp");
  return entry ? ntohs(static_cast<std::uint16_t>(entry->s_port)) : kDefaultPort;
}

// At its first attachment, even a refused one, the client library takes SIGINT and SIGTERM for itself. They would then
// stop the client and leave the program running. Their default action is sound: the process holds no part of the
// engine, and the server rolls back and detaches what a process that ended leaves, however it ended.
std::atomic<bool> client_started = false;

// Ends the process as the signal's default action does. The client library's handler calls the one that it found in
// place, so a signal that comes while the library's is installed still ends the process.
void EndAsByDefault(int signal) {
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void StartClientKeepingSignals() {
  client_started = true;
  constexpr int kSignals[] = {SIGINT, SIGTERM};
  struct sigaction actions[std::size(kSignals)];
  for (std::size_t index = 0; index < std::size(kSignals); ++index) {
    sigaction(kSignals[index], nullptr, &actions[index]);
    if (actions[index].sa_handler == SIG_DFL) std::signal(kSignals[index], EndAsByDefault);
  }
  FirebirdHandle none{};
  isc_attach_database(FirebirdStatus(), 0, "", &none, 1, nullptr);
  for (std::size_t index = 0; index < std::size(kSignals); ++index)
    sigaction(kSignals[index], &actions[index], nullptr);
}

// The calls under way, and a thread that ends each one that its server leaves unanswered past the bound (a server that
// was stopped, or that hangs): the client then closes its side of the connection, and the call fails at once.
class CallWatch {
 public:
  // Starts the watch's thread, once per process, when no earlier call did; throws ESqlError when it cannot. Every
  // connection calls it before it opens, so that no call, nor the detach in its destructor, is left unwatched.
  static void Start() {
    static std::once_flag started;
    // A call that throws leaves the flag unset, so the next connection tries again.
    std::call_once(started, [] {
      auto watch = std::unique_ptr<CallWatch>(new CallWatch);
      try {
        std::thread([watch = watch.get()] { watch->Run(); }).detach();
      } catch (const std::system_error& error) {
        throw ESqlError(
            Format("Não foi possível iniciar a vigia das chamadas ao banco de dados: %s", UserMessage(error)));
      }
      // Never destroyed, as its thread may still wait while the program exits.
      instance_ = watch.release();
    });
  }

  // The watch that Start started.
  static CallWatch& Instance() noexcept { return *instance_; }

  void Begin(FirebirdHandle& attachment, Clock::time_point deadline) { Add(attachment, {.deadline = deadline}); }

  // An attach to the server that listens on `port`, which has no handle to cancel yet: past its deadline, the sockets
  // that this process opened to that port since the attach began are shut, and the client fails it at once. One
  // attach at a time (see Open), so those sockets are its own.
  void BeginAttach(FirebirdHandle& attachment, int port, Clock::time_point deadline) {
    Add(attachment, {.deadline = deadline, .port = port, .sockets_before = Sockets()});
  }

  // Whether the call was ended for its server's silence. A call may end more than once.
  bool End(FirebirdHandle& attachment) noexcept {
    const std::lock_guard lock(mutex_);
    const auto call = calls_.find(&attachment);
    if (call == calls_.end()) return false;
    const bool ended = call->second.ended;
    calls_.erase(call);
    return ended;
  }

 private:
  struct Call {
    Clock::time_point deadline;
    bool ended = false;
    int port = 0;  // of an attach
    std::vector<ino_t> sockets_before;
  };

  CallWatch() = default;

  void Add(FirebirdHandle& attachment, Call call) {
    const std::lock_guard lock(mutex_);
    const Clock::time_point deadline = call.deadline;
    calls_.insert_or_assign(&attachment, std::move(call));
    if (idle_ || deadline < waiting_until_) changed_.notify_one();
  }

  // The descriptors of this process that are sockets, with their inodes. Each is told by the name of its link, read
  // without touching the descriptor, which another thread may be closing.
  static std::vector<std::pair<int, ino_t>> SocketDescriptors() {
    std::vector<std::pair<int, ino_t>> sockets;
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) return sockets;
    const Finally close([&] { closedir(folder); });
    for (const dirent* entry; (entry = readdir(folder)) != nullptr;) {
      if (entry->d_name[0] == '.') continue;
      char target[64];
      const ssize_t size = readlinkat(dirfd(folder), entry->d_name, target, sizeof target - 1);
      if (size <= 0) continue;
      target[size] = '\0';
      unsigned long long inode = 0;
      if (std::sscanf(target, "socket:[%llu]", &inode) == 1)
        sockets.emplace_back(std::atoi(entry->d_name), static_cast<ino_t>(inode));
    }
    return sockets;
  }

  static std::vector<ino_t> Sockets() {
    std::vector<ino_t> inodes;
    for (const auto& [number, inode] : SocketDescriptors()) inodes.push_back(inode);
    return inodes;
  }

  // Shuts the sockets that `call`, an attach, opened to its server's port.
  static void ShutAttach(const Call& call) noexcept {
    try {
      for (const auto& [number, inode] : SocketDescriptors()) {
        if (std::ranges::find(call.sockets_before, inode) != call.sockets_before.end()) continue;
        sockaddr_storage peer{};
        socklen_t size = sizeof peer;
        if (getpeername(number, reinterpret_cast<sockaddr*>(&peer), &size) != 0) continue;
        const int port = peer.ss_family == AF_INET    ? ntohs(reinterpret_cast<const sockaddr_in&>(peer).sin_port)
                         : peer.ss_family == AF_INET6 ? ntohs(reinterpret_cast<const sockaddr_in6&>(peer).sin6_port)
                                                      : 0;
        if (port == call.port) shutdown(number, SHUT_RDWR);
      }
    } catch (const std::bad_alloc&) {
      // The attach keeps the client's own time-out of its handshake.
    }
  }

  static inline CallWatch* instance_ = nullptr;

  [[noreturn]] void Run() {
    std::unique_lock lock(mutex_);
    while (true) {
      auto next = calls_.end();
      for (auto call = calls_.begin(); call != calls_.end(); ++call) {
        if (!call->second.ended && (next == calls_.end() || call->second.deadline < next->second.deadline)) next = call;
      }
      if (next == calls_.end()) {
        idle_ = true;
        changed_.wait(lock);
        idle_ = false;
      } else if (const Clock::time_point deadline = next->second.deadline; Clock::now() < deadline) {
        // By value: the call may end, and its entry go, while this waits.
        waiting_until_ = deadline;
        changed_.wait_until(lock, deadline);
        waiting_until_ = Clock::time_point::max();
      } else {
        // Under the lock, so that the call cannot end and its connection be detached meanwhile.
        if (next->second.port != 0) {
          ShutAttach(next->second);
        } else {
          fb_cancel_operation(FirebirdStatus(), next->first, fb_cancel_abort);
        }
        next->second.ended = true;
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<FirebirdHandle*, Call> calls_;
  bool idle_ = false;  // waiting for a call, with none under way
  Clock::time_point waiting_until_ = Clock::time_point::max();
};

// One attach at a time, each waiting for its turn until its deadline. A mutex with a condition rather than a
// std::timed_mutex, whose timed lock the thread sanitizer that we build with does not see, so that it takes every
// unlock for a fault.
class AttachTurns {
 public:
  bool Take(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (!freed_.wait_until(lock, deadline, [&] { return !busy_; })) return false;
    busy_ = true;
    return true;
  }

  void Give() {
    {
      const std::lock_guard lock(mutex_);
      busy_ = false;
    }
    freed_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  bool busy_ = false;
};

// What to do depends on whose server it is: the installation's own is ended with its command, and the next call starts
// it again.
ESqlUnanswered Unanswered(std::string_view what, bool local) {
  return ESqlUnanswered(
      Format("O servidor de banco de dados %s. %s", what,
             local ? "Se ele continuar sem responder, pare-o com \"kestrum-database --parar\" e tente de novo."
                   : "Verifique o servidor indicado nas configurações e tente de novo."));
}

// Runs `call`, a call into the client on `attachment`, within the bound.
template <class Call>
auto Bounded(FirebirdHandle& attachment, bool local, const Call& call,
             Clock::time_point deadline = Clock::now() + kCallBound) {
  CallWatch& watch = CallWatch::Instance();
  watch.Begin(attachment, deadline);
  const Finally end([&] { watch.End(attachment); });
  try {
    return call();
  } catch (const ESqlError&) {
    if (!watch.End(attachment)) throw;
    throw Unanswered(Format("não respondeu em %d s, e a conexão foi encerrada", static_cast<int>(kCallBound.count())),
                     local);
  }
}

}  // namespace

SqlConnection::SqlConnection(const DatabaseAddress& address, Mode mode) {
  PrepareDatabaseClient();
  CallWatch::Start();
  local_ = address.IsLocal();
  if (!local_) {
    Open(address, address.database, mode);
    return;
  }
  const std::string file = address.LocalFile();
  const auto open_held = [&](const DatabaseAddress& served) {
    Open(served, file, mode);
    HeldServer::Instance().Add(served, file);
    held_ = true;
  };
  if (const std::optional<DatabaseAddress> held = HeldServer::Instance().For(file)) {
    try {
      open_held(*held);
      return;
    } catch (const ESqlUnanswered&) {
      throw;
    } catch (const ESqlError&) {
      // It went, or it never served that file: the look says which.
    }
  }
  // The server may have died since it was found, and the next look starts it again; one that was just started may
  // not take connections yet. A look that fails has waited already.
  const auto limit = std::chrono::steady_clock::now() + kLocalServerPatience;
  while (true) {
    try {
      OnLocalServer(file, open_held);
      return;
    } catch (const ESqlUnanswered&) {
      throw;
    } catch (const ESqlUnreachable&) {
      if (std::chrono::steady_clock::now() > limit) throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void SqlConnection::Open(const DatabaseAddress& address, const std::string& name, Mode mode) {
  const std::string options = AttachOptions(address, mode);
  const auto size = static_cast<short>(options.size());

  // Firebird takes the character set of file names from the locale, and in a plain one refuses "/home/joão".
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  const Finally restore([previous = uselocale(utf8)] { uselocale(previous); });

  static std::once_flag started;
  std::call_once(started, StartClientKeepingSignals);

  const auto unanswered = [&] {
    return Unanswered(Format("não respondeu à conexão em %d s", static_cast<int>(kConnectTimeOutSeconds)), local_);
  };
  // The client's time-out covers the handshake alone, and a server that stops after it would hold the attach for
  // ever; so the watch shuts its socket. Attaches wait for one another, within the same bound, so that the watch knows
  // which socket is whose.
  static AttachTurns turns;
  const auto deadline = Clock::now() + kConnectBound;
  if (!turns.Take(deadline)) throw unanswered();
  const Finally next([] { turns.Give(); });
  CallWatch& watch = CallWatch::Instance();
  watch.BeginAttach(attachment_, ServerPort(address.database), deadline);
  FirebirdStatus status;
  if (mode == kCreate) {
    isc_create_database(status, 0, address.database.c_str(), &attachment_, size, options.data(), 0);
  } else {
    isc_attach_database(status, 0, address.database.c_str(), &attachment_, size, options.data());
  }
  const bool ended = watch.End(attachment_);
  // Its words would then suggest a damaged database, or a login refused.
  if (local_ && status.MayBeTheServersLackOfMemory() && LocalServerIsCapped()) throw std::bad_alloc();
  try {
    status.Check(
        (mode == kCreate ? "Não foi possível criar o banco de dados " : "Não foi possível abrir o banco de dados ") +
        name);
  } catch (const ESqlUnreachable&) {
    // A server that took the connection and then said nothing held it for the whole bound.
    if (ended || Clock::now() >= deadline) throw unanswered();
    throw;
  } catch (const ESqlRefused& error) {
    // Its words send the reader to the server's log, which is the installation's own.
    if (!local_ || !ContainsText(error.what(), "firebird.log")) throw;
    throw ESqlRefused(Concat(error.what(), " (", LocalServerLog(), ")"));
  }
}

// Runs `call` within the bound, and notes a lack of memory on the way.
template <class Call>
auto SqlConnection::Watched(const Call& call) {
  try {
    return Bounded(attachment_, local_, call);
  } catch (const std::bad_alloc&) {
    spent_ = true;
    throw;
  }
}

SqlConnection::~SqlConnection() {
  if (held_) HeldServer::Instance().Remove();
  Close(Clock::now() + kCloseBound);
}

void SqlConnection::Close(std::chrono::steady_clock::time_point deadline) noexcept {
  if (!attachment_) return;
  if (spent_) {
    // Left to the server, which undoes what a connection left when its process ends.
    for (auto& statement : prepared_) static_cast<void>(statement.second.release());
    attachment_ = {};
    return;
  }
  const auto detach = [&] {
    prepared_.clear();
    FirebirdStatus ignored;
    if (reading_) isc_commit_transaction(ignored, &reading_);
    isc_detach_database(ignored, &attachment_);
    attachment_ = {};
  };
  try {
    Bounded(attachment_, local_, detach, deadline);
  } catch (const ESqlError&) {
    // Nothing of it throws but the watch; and what the server did not hear, it undoes.
  } catch (const std::bad_alloc&) {
    // The watch had no room to note the call, so it was not made: detached unwatched, as a destructor may not throw.
    detach();
  }
}

void ShutDownDatabaseEngine() noexcept {
  // Whatever is still attached is detached by the engine, which waits for its threads.
  constexpr unsigned kTimeOutMilliseconds = 30'000;
  if (client_started) fb_shutdown(kTimeOutMilliseconds, fb_shutrsn_app_stopped);
}

void ExitProgram(int code) {
#ifdef KESTRUM_SANITIZED
  ShutDownDatabaseEngine();
  std::exit(code);
#else
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  _exit(code);
#endif
}

bool SqlConnection::IsAlive() {
  if (spent_) return false;
  return Watched([&] { return fb_ping(FirebirdStatus(), &attachment_) == 0; });
}

SqlResult SqlConnection::Query(std::string_view sql, const SqlParameters& parameters) {
  return Watched([&] {
    if (reading_ && ++queries_while_reading_ >= kQueriesPerTransaction) {
      FirebirdStatus status;
      isc_commit_transaction(status, &reading_);
      status.Check();
      queries_while_reading_ = 0;
    }
    if (!reading_) Start(reading_, {kReadOptions, sizeof kReadOptions});
    SqlStatement& statement = Prepared(reading_, sql);
    return statement.ReadsBlobs() ? QueryBlobs(statement, parameters) : statement.Run(reading_, parameters);
  });
}

std::vector<SqlColumn> SqlConnection::Describe(std::string_view sql) {
  return Watched([&] {
    if (!reading_) Start(reading_, {kReadOptions, sizeof kReadOptions});
    return Prepared(reading_, sql).Columns();
  });
}

// In the shared transaction, a blob that a writer replaces may vanish, or give its id to another, between the fetch of
// its row and its own. A snapshot prevents that but costs some thirty readings, so it is taken only when two disagree;
// and rows whose blobs are all null were read whole at their fetch.
SqlResult SqlConnection::QueryBlobs(SqlStatement& statement, const SqlParameters& parameters) {
  try {
    SqlResult result = statement.Run(reading_, parameters);
    if (!statement.ReadABlob() || statement.Run(reading_, parameters).rows == result.rows) return result;
  } catch (const ESqlError&) {
    // Any other cause fails again below.
  }
  FirebirdHandle snapshot{};
  Start(snapshot, {kSnapshotOptions, sizeof kSnapshotOptions});
  const Finally end([&] { isc_commit_transaction(FirebirdStatus(), &snapshot); });
  return statement.Run(snapshot, parameters);
}

void SqlConnection::Begin() {
  Watched([&] { Start(writing_, {kWriteOptions, sizeof kWriteOptions}); });
}

SqlResult SqlConnection::Execute(std::string_view sql, const SqlParameters& parameters) {
  return Watched([&] { return Prepared(writing_, sql).Run(writing_, parameters); });
}

void SqlConnection::Commit() {
  try {
    Watched([&] {
      FirebirdStatus status;
      isc_commit_transaction(status, &writing_);
      status.Check();
    });
  } catch (const ESqlUnreachable& error) {
    // The server may have committed before it stopped answering, or have been cut off.
    throw ESqlUnconfirmed(Concat(error.what(), " O que a transação gravava pode ter sido gravado ou não."));
  }
}

void SqlConnection::Rollback() noexcept {
  if (spent_) return;
  const auto rollback = [&] {
    FirebirdStatus ignored;
    if (writing_) isc_rollback_transaction(ignored, &writing_);
  };
  try {
    Bounded(attachment_, local_, rollback);
  } catch (const std::bad_alloc&) {
    // As in Close: the watch had no room to note the call.
    rollback();
  }
  writing_ = {};
}

void SqlConnection::Start(FirebirdHandle& transaction, std::string_view options) {
  FirebirdStatus status;
  isc_start_transaction(status, &transaction, 1, &attachment_, static_cast<int>(options.size()), options.data());
  status.Check();
}

SqlStatement& SqlConnection::Prepared(FirebirdHandle transaction, std::string_view sql) {
  auto found = prepared_.find(sql);
  if (found == prepared_.end()) {
    if (prepared_.size() >= kMaxPreparedStatements) prepared_.clear();
    found = prepared_.emplace(sql, std::make_unique<SqlStatement>(attachment_, transaction, sql)).first;
  }
  return *found->second;
}

}  // namespace kmr::platform
