#include "platform/sql/LocalServer.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/crypto/Secrets.h"
#include "platform/runtime/Descriptor.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/IniFile.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Process.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/System.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = 20s;
constexpr int kStartAttempts = 3;
constexpr char kSection[] = "Servidor";

// The client reaches every database through a server, so it never loads the engine.
constexpr std::string_view kClientSettings = "Providers = Remote\n";

constexpr char kStopAdvice[] = "pare-o com \"kestrum-database --parar\" e tente de novo";

struct LocalServerFiles {
  std::string program = ExpandFileName("\\firebird/bin/firebird");
  // Starts the server in a world of its own, and keeps it; see its source.
  std::string keeper = ExpandFileName("\\firebird/bin/kestrum-database-server");
  std::string root = ExpandFileName("\\firebird/server");
  std::string settings = JoinPath(root, "firebird.conf");
  std::string state = JoinPath(root, "server.ini");
  std::string users = JoinPath(root, "security.fdb");
  // Where the server writes its log when every one of its folders is under its root, under the name of its package.
  std::string log = JoinPath(root, "firebird3.0.log");
  std::string locks = JoinPath(root, "lock");
  // Held, shared, while a process looks for the server, and alone while one starts it; so no process meets a server
  // that is half started, or starts a second one.
  std::string starting = JoinPath(root, "starting.lock");
  // Held by the program that runs the server, for as long as the server runs.
  std::string running = JoinPath(root, "running.lock");
  // The port that the running server was seen to hold, once it was.
  std::string confirmed = JoinPath(root, "porta");
  // The limits of resources that its keeper gave it (see kestrum-database-server).
  std::string limits = JoinPath(root, "limites");

  // For its own tools, with their log in its root as well.
  RunOptions Options() const {
    return {.folder = root, .environment = {"FIREBIRD=" + root, "FIREBIRD_LOCK=" + locks, "FIREBIRD_BOOT_BUILD=1"}};
  }
};

ESqlUnreachable Unreachable(std::string_view cause) {
  return ESqlUnreachable(Format("O servidor de banco de dados da instalação não responde: %s.", cause));
}

int OpenLock(const std::string& path) {
  const int lock = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (lock < 0)
    throw Unreachable(Format("não foi possível abrir %s (%s)", path, std::generic_category().message(errno)));
  return lock;
}

// A lock that another process keeps is waited for until `limit`.
void Lock(const Descriptor& lock, int kind, const std::string& path, Clock::time_point limit) {
  while (flock(lock.Number(), kind | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      throw Unreachable(Format("não foi possível travar %s (%s)", path, std::generic_category().message(errno)));
    }
    if (Clock::now() > limit) {
      throw Unreachable(Format("outro processo o inicia ou o para há mais de %d s; %s",
                               static_cast<int>(kPatience.count()), kStopAdvice));
    }
    std::this_thread::sleep_for(10ms);
  }
}

bool IsRunning(const Descriptor& running) {
  if (flock(running.Number(), LOCK_SH | LOCK_NB) != 0) return errno == EWOULDBLOCK;
  flock(running.Number(), LOCK_UN);
  return false;
}

bool Accepts(int port) {
  const Descriptor probe(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(static_cast<std::uint16_t>(port))};
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return probe && connect(probe.Number(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// A port that is free now. Another program, or another installation's server that drew the same port, may take it
// before the server does; the start then fails and is tried again on another.
int FreePort() {
  const Descriptor probe(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{.sin_family = AF_INET, .sin_port = 0};
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (!probe || bind(probe.Number(), reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
      getsockname(probe.Number(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw Unreachable(Format("nenhuma porta livre (%s)", std::generic_category().message(errno)));
  }
  return ntohs(address.sin_port);
}

std::string LastLines(const std::string& path) {
  const std::optional<std::string> text = FileExists(path) ? ReadFile(path, 1 << 20) : std::nullopt;
  if (!text) return "";
  const std::vector<std::string_view> lines = SplitLines(*text);
  std::vector<std::string> last;
  for (auto line = lines.rbegin(); line != lines.rend() && last.size() < 4; ++line)
    if (!TrimView(*line).empty()) last.insert(last.begin(), Trim(*line));
  return Join(last, " ");
}

// The engine maps its lock files without checking that they got their space: on a full disk the server would die of
// SIGBUS.
void RequireRoom(const std::string& folder) {
  constexpr off_t kMappedBytes = off_t{4} << 20;
  const Descriptor probe(open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (probe && fallocate(probe.Number(), 0, 0, kMappedBytes) == 0) return;
  // Any other failure says nothing about the space.
  if (const int cause = errno; cause == ENOSPC || cause == EDQUOT || cause == EFBIG) {
    throw ESqlUnreachable(Format("Não há espaço em \"%s\" para o servidor de banco de dados: %s", folder,
                                 std::generic_category().message(cause)));
  }
}

// The server loads its plug-ins and character sets from under its root, and takes a module only from the path that it
// asked for: so they are files of that folder, linked to the installed ones where the file system allows, copied where
// it does not. A module that the engine's package changed is replaced.
void LayOutServerModules(const std::string& root) {
  namespace fs = std::filesystem;
  for (const char* name : {"plugins", "intl"}) {
    const fs::path folder = JoinPath(root, name);
    if (fs::is_symlink(folder)) fs::remove(folder);
    fs::create_directories(folder);
    for (const fs::directory_entry& module : fs::directory_iterator(JoinPath(KESTRUM_FIREBIRD_FOLDER, name))) {
      if (!module.is_regular_file()) continue;
      const fs::path target = folder / module.path().filename();
      std::error_code missing;
      if (fs::file_size(target, missing) == module.file_size() &&
          fs::last_write_time(target, missing) == module.last_write_time()) {
        continue;
      }
      const fs::path draft = folder / ("." + module.path().filename().native() + ".new");
      fs::remove(draft);
      std::error_code cross_device;
      fs::create_hard_link(module.path(), draft, cross_device);
      if (cross_device) {
        fs::copy_file(module.path(), draft);
        fs::last_write_time(draft, module.last_write_time());
      }
      fs::rename(draft, target);
    }
  }
}

// Gives the users' database a new password. Only the server opens it, and none runs.
std::string NewPassword(const LocalServerFiles& files) {
  constexpr std::size_t kPasswordBytes = 18;
  const std::string password = EncodeHex(RandomBytes(kPasswordBytes));
  DeleteFile(files.users);
  RunOptions options = files.Options();
  options.input =
      Format("CREATE DATABASE %s; CREATE USER SYSDBA PASSWORD '%s'; COMMIT;\n", QuotedStr(files.users), password);
  try {
    RunProgram({"isql-fb", "-quiet", "-bail", "-user", "SYSDBA"}, options);
  } catch (const EProcessError& error) {
    if (LocalServerIsCapped())
      throw Unreachable("não há memória suficiente para criar os seus usuários sob o limite de memória deste processo");
    throw Unreachable(Format("não foi possível criar os seus usuários: %s", error.Message()));
  }
  IniFile state;
  state.WriteString(kSection, "Senha", EncryptSecret(password));
  state.Save(files.state, {.owner_only = true, .durable = true});
  return password;
}

std::optional<std::string> StoredPassword(const LocalServerFiles& files) {
  if (!FileExists(files.users)) return std::nullopt;
  const std::string stored = IniFile::Load(files.state)->ReadString(kSection, "Senha");
  try {
    if (!stored.empty()) return DecryptSecret(stored);
  } catch (const ECryptoError&) {
    // Made under another key, so no longer ours to read: a new one replaces it.
  }
  return std::nullopt;
}

// The port that the server was started on, from the settings that it read.
int ServedPort(const LocalServerFiles& files) {
  static const Regex kPort(R"((?m)^RemoteServicePort = (\d+)$)");
  const std::string settings = FileExists(files.settings) ? ReadFile(files.settings) : "";
  return kPort.IsMatch(settings) ? std::stoi(kPort.Extract(settings)) : 0;
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words = Split(text, " ");
  std::erase_if(words, [](std::string_view word) { return TrimView(word).empty(); });
  return words;
}

// A lock's line as the kernel writes it, in /proc/locks or after "lock:" in a descriptor's fdinfo: the process that
// holds `file` alone under flock, if this line is that lock.
std::optional<pid_t> FlockHolder(std::string_view line, std::string_view file) {
  const std::vector<std::string_view> fields = Words(line);
  if (fields.size() > 5 && fields[1] == "FLOCK" && fields[3] == "WRITE" && fields[5] == file)
    return std::stoi(std::string(fields[4]));
  return std::nullopt;
}

// Whether `process` holds, through one of its descriptors, the lock of `file` alone.
bool HoldsFlock(pid_t process, std::string_view file) {
  static constexpr std::string_view kLock = "lock:";
  std::error_code error;
  const std::filesystem::path descriptors = Format("/proc/%s/fdinfo", std::to_string(process));
  for (auto entry = std::filesystem::directory_iterator(descriptors, error);
       !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    std::string info;
    try {
      info = ReadFile(entry->path().native());
    } catch (const EInOutError&) {
      continue;  // closed meanwhile
    }
    for (const std::string_view line : SplitLines(info)) {
      if (line.starts_with(kLock) && FlockHolder(line.substr(kLock.size()), file) == process) return true;
    }
  }
  return false;
}

// The process that holds the lock of a running server: its keeper, which writes its number into the lock's file once
// it holds it. The kernel's table of every lock is the fallback, for a holder that names none: it is read a page at a
// time, and a lock that another process drops between two pages moves the rest of the table back, so a line may be
// missed while other processes take and drop locks.
std::optional<pid_t> LockHolder(const std::string& path) {
  struct stat file;
  if (stat(path.c_str(), &file) != 0) return std::nullopt;
  char device_and_file[64];
  std::snprintf(device_and_file, sizeof device_and_file, "%02x:%02x:%lu", major(file.st_dev), minor(file.st_dev),
                static_cast<unsigned long>(file.st_ino));
  std::string named;
  try {
    named = Trim(ReadFile(path));
  } catch (const EInOutError&) {
    // names no holder, and the table still shows one
  }
  pid_t named_holder = 0;
  const auto [end, failure] = std::from_chars(named.data(), named.data() + named.size(), named_holder);
  if (failure == std::errc() && end == named.data() + named.size() && named_holder > 0 &&
      HoldsFlock(named_holder, device_and_file)) {
    return named_holder;
  }
  const std::string locks = ReadFile("/proc/locks");
  for (const std::string_view line : SplitLines(locks)) {
    if (const std::optional<pid_t> holder = FlockHolder(line, device_and_file)) return holder;
  }
  return std::nullopt;
}

std::optional<pid_t> ServerProcess(const LocalServerFiles& files) {
  if (!FileExists(files.running)) return std::nullopt;
  const std::optional<pid_t> holder = LockHolder(files.running);
  if (!holder) return std::nullopt;
  const std::string children = Format("/proc/%s/task/%s/children", std::to_string(*holder), std::to_string(*holder));
  const std::string pids = FileExists(children) ? ReadFile(children) : "";
  const std::vector<std::string_view> words = Words(TrimView(pids));
  if (words.size() != 1) return std::nullopt;
  return std::stoi(std::string(words.front()));
}

// The inodes of the sockets on `port` of the loopback in `state` ("0A" listening, "01" connected), from the kernel's
// table, which writes each address as the hexadecimal of its value in memory.
std::vector<std::string> LoopbackSockets(int port, std::string_view state) {
  char address[32];
  std::snprintf(address, sizeof address, "%08X:%04X", htonl(INADDR_LOOPBACK), static_cast<unsigned>(port));
  const std::string table = ReadFile("/proc/net/tcp");
  std::vector<std::string> inodes;
  for (const std::string_view line : SplitLines(table)) {
    const std::vector<std::string_view> fields = Words(line);
    if (fields.size() > 9 && fields[1] == address && fields[3] == state) inodes.emplace_back(fields[9]);
  }
  return inodes;
}

// The inode of the socket that listens on `port` of the loopback.
std::optional<std::string> ListeningSocket(int port) {
  std::vector<std::string> listening = LoopbackSockets(port, "0A");
  if (listening.empty()) return std::nullopt;
  return std::move(listening.front());
}

// Whether `process` holds the socket that listens on `port`.
bool Listens(pid_t process, int port) {
  const std::optional<std::string> inode = ListeningSocket(port);
  if (!inode) return false;
  const std::string socket = "socket:[" + *inode + "]";
  std::error_code error;
  const std::filesystem::path descriptors = Format("/proc/%s/fd", std::to_string(process));
  for (auto entry = std::filesystem::directory_iterator(descriptors, error);
       !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    std::error_code unreadable;
    if (std::filesystem::read_symlink(entry->path(), unreadable).native() == socket) return true;
  }
  return false;
}

// Whether the installation's server, which holds its lock (its keeper takes it before it starts the server), runs and
// answers on `port`, waiting while it starts: one that holds its lock may not listen yet, and one that died does not
// answer. What answers there may also be another program, or another installation's server that drew the same free
// port, while ours could not take it: one that does not know our password. So the server must hold the socket that
// listens.
bool Answers(const LocalServerFiles& files, const Descriptor& running, int port, Clock::time_point limit) {
  for (; Clock::now() < limit; std::this_thread::sleep_for(10ms)) {
    if (!IsRunning(running)) return false;
    if (!Accepts(port)) continue;
    const std::optional<pid_t> server = ServerProcess(files);
    if (server && Listens(*server, port)) return true;
    if (server) return false;
  }
  return false;
}

// Whether the running server's limits of resources are at least those of this process: a server that another process
// started under a cap that it could not lift does not serve one that has no such cap.
bool LimitsSuffice(const LocalServerFiles& files) {
  if (!FileExists(files.limits)) return true;
  const std::string text = ReadFile(files.limits);
  for (const std::string_view line : SplitLines(text)) {
    const std::vector<std::string_view> fields = Words(line);
    rlimit own{};
    if (fields.size() != 2 || getrlimit(std::stoi(std::string(fields[0])), &own) != 0) continue;
    if (std::stoull(std::string(fields[1])) < own.rlim_cur) return false;
  }
  return true;
}

// Whether a connection to `port` of the loopback is open.
bool HasConnections(int port) { return !LoopbackSockets(port, "01").empty(); }

// Waits until the server that listens on `port` serves no connection. The caller holds the starting lock, so the only
// ones that may still open are those of processes already connected, which end in their own time.
void WaitUntilIdle(int port, Clock::time_point limit) {
  while (HasConnections(port)) {
    if (Clock::now() > limit) {
      throw Unreachable(
          Format("serve há mais de %d s outros processos, sob limites de recursos menores que os deste; %s",
                 static_cast<int>(kPatience.count()), kStopAdvice));
    }
    std::this_thread::sleep_for(20ms);
  }
}

// Ends the server, asking first: it detaches what is attached when it is asked to end, and the program that waits for
// it ends with it. One that has only just started may not heed the request; killed, it loses nothing that was
// committed. The caller holds the starting lock.
void Stop(const LocalServerFiles& files, const Descriptor& running) {
  const auto wait_until_stopped = [&](std::chrono::milliseconds patience) {
    for (const auto limit = Clock::now() + patience; IsRunning(running) && Clock::now() < limit;)
      std::this_thread::sleep_for(10ms);
  };
  if (const std::optional<pid_t> server = ServerProcess(files)) kill(*server, SIGTERM);
  wait_until_stopped(5s);
  if (const std::optional<pid_t> holder = LockHolder(files.running); holder && IsRunning(running)) {
    kill(*holder, SIGKILL);
    wait_until_stopped(5s);
  }
}

// Starts the server on a free port, and waits until it answers there. The caller holds the starting lock, and found no
// server running.
void Start(const LocalServerFiles& files, const Descriptor& running, Clock::time_point limit) {
  for (const std::string& program : {files.program, files.keeper}) {
    if (!FileExists(program)) throw Unreachable(Format("falta o seu programa, %s; execute scripts/setup", program));
  }
  // What a server that died left in its lock folder, the next one starts afresh, as no process maps it now.
  ForceDirectories(files.locks);
  RequireRoom(files.locks);
  std::string failure;
  DeleteFile(files.confirmed);
  for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
    const int port = FreePort();
    // Super: one process whose connections share the page and metadata caches. Its attach has a wait of its own: one
    // that meets another attach in the middle of its test for sole use of the database sleeps a whole second, about
    // once in a few hundred attaches when 20 commands start at once. SuperClassic has no such wait, but gives each
    // connection caches and lock tables of its own, which cost the server 7 to 10 ms more per command.
    LayOutFirebirdFolder(files.root,
                         Format("# Written at each start of the server.\nServerMode = Super\nRemoteBindAddress = "
                                "127.0.0.1\nRemoteServicePort = %d\nSecurityDatabase = %s\n",
                                port, files.users),
                         true);
    if (attempt == 0) {
      try {
        LayOutServerModules(files.root);
      } catch (const std::filesystem::filesystem_error& error) {
        throw Unreachable(
            Format("não foi possível dispor os seus módulos em %s (%s)", files.root, error.code().message()));
      }
      if (!StoredPassword(files)) NewPassword(files);
    }
    try {
      RunProgram({files.keeper, files.root}, {.folder = files.root});
    } catch (const EProcessError& error) {
      throw Unreachable(error.Message());
    }
    if (Answers(files, running, port, limit)) {
      WriteFile(files.confirmed, std::to_string(port));
      return;
    }
    failure = LastLines(files.log);
    if (IsRunning(running)) Stop(files, running);
    if (IsRunning(running)) break;
  }
  if (LocalServerIsCapped())
    throw Unreachable(
        Format("não há memória suficiente para iniciá-lo sob o limite de memória deste processo; veja %s", files.log));
  throw Unreachable(
      Format("não foi possível iniciá-lo (%s); veja %s", failure.empty() ? "sem resposta" : failure, files.log));
}

std::string Password(const LocalServerFiles& files) {
  try {
    return DecryptSecret(IniFile::Load(files.state)->ReadString(kSection, "Senha"));
  } catch (const ECryptoError& error) {
    throw Unreachable(Format("a sua senha em %s não se lê (%s); %s", files.state, error.Message(), kStopAdvice));
  }
}

}  // namespace

void LayOutFirebirdFolder(std::string_view folder, std::string_view settings, bool replace) {
  const std::string root = ExpandFileName(folder);
  const std::string configuration = JoinPath(root, "firebird.conf");
  ForceDirectories(JoinPath(root, "lock"));
  for (const char* name : {"plugins", "intl", "plugins.conf", "firebird.msg"}) {
    const std::string link = JoinPath(root, name);
    if (symlink(JoinPath(KESTRUM_FIREBIRD_FOLDER, name).c_str(), link.c_str()) != 0 && errno != EEXIST) {
      throw EInOutError(Fmt("Não foi possível criar o atalho %s.", link));
    }
  }
  if (replace && (!FileExists(configuration) || ReadFile(configuration) != settings)) {
    WriteFile(configuration, settings);
  } else if (!FileExists(configuration)) {
    WriteNewFile(configuration, settings);
  }
}

void PrepareDatabaseClient(std::string_view folder) {
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  if (!EnvironmentVariable("FIREBIRD").empty()) return;
  const std::string root = ExpandFileName(folder);
  LayOutFirebirdFolder(root, kClientSettings, true);
  setenv("FIREBIRD_LOCK", JoinPath(root, "lock").c_str(), 1);
  // Every folder of the client under its root, its log too, which would otherwise be the machine's.
  setenv("FIREBIRD_BOOT_BUILD", "1", 1);
  setenv("FIREBIRD", root.c_str(), 1);
}

DatabaseAddress OnLocalServer(std::string_view file, const std::function<void(const DatabaseAddress&)>& use) {
  const LocalServerFiles files;
  ForceDirectories(files.root);
  const Descriptor starting(OpenLock(files.starting));
  const Descriptor running(OpenLock(files.running));
  // One bound for the whole look, however many locks and starts it waits for.
  const auto limit = Clock::now() + kPatience;
  Lock(starting, LOCK_SH, files.starting, limit);
  // While a server runs, none can take the port that it was seen to hold. Telling whose socket listens is dearer, so
  // it is done once, at the start.
  const int port = ServedPort(files);
  const bool confirmed = FileExists(files.confirmed) && ReadFile(files.confirmed) == std::to_string(port);
  if (!IsRunning(running) || !confirmed || !Accepts(port) || !LimitsSuffice(files)) {
    Lock(starting, LOCK_EX, files.starting, limit);
    // Another process may have started it meanwhile, or died before it saw the server answer: whatever it left is
    // either a server that runs on the port of its settings, or one that serves no one and is started anew.
    const bool answers = IsRunning(running) && Answers(files, running, ServedPort(files), limit);
    if (answers && LimitsSuffice(files)) {
      WriteFile(files.confirmed, std::to_string(ServedPort(files)));
    } else {
      // One under lower limits than these is replaced once the calls that it serves are done.
      if (answers) WaitUntilIdle(ServedPort(files), limit);
      if (IsRunning(running)) Stop(files, running);
      if (IsRunning(running)) {
        throw Unreachable(Format("está em execução, mas não atende nem para; %s", kStopAdvice));
      }
      Start(files, running, limit);
    }
  }
  const DatabaseAddress served = {Format("127.0.0.1/%d:%s", ServedPort(files), file), "SYSDBA", Password(files)};
  // Under the lock, which keeps the server from being replaced until the connection shows.
  if (use) use(served);
  return served;
}

std::optional<int> LocalServerProcess() { return ServerProcess(LocalServerFiles()); }

bool LocalServerIsCapped() {
  rlimit limit{};
  if (const std::optional<int> server = LocalServerProcess())
    return prlimit(*server, RLIMIT_AS, nullptr, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
  return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_max != RLIM_INFINITY;
}

std::string LocalServerLog() { return LocalServerFiles().log; }

bool StopLocalServer() {
  const LocalServerFiles files;
  if (!FileExists(files.running)) return false;
  const Descriptor starting(OpenLock(files.starting));
  const Descriptor running(OpenLock(files.running));
  Lock(starting, LOCK_EX, files.starting, Clock::now() + kPatience);
  if (!IsRunning(running)) return false;
  Stop(files, running);
  return true;
}

}  // namespace kmr::platform
