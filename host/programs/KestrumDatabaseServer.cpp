// kestrum-database-server FOLDER: runs the installation's Firebird server, whose settings, lock files and log lie in
// FOLDER, and keeps it for as long as it runs. It answers once the server was started; a failure before that is
// printed, with exit code 1.
//
// The server owes nothing to the process that happened to start it: its resource limits are those of a fresh login
// (soft raised to hard, or past them where this process may), its environment is the few names that it reads, which
// are also the keeper's, its standard streams are the null device and its log, and it runs in a session of its own, in
// FOLDER, with the default action for every signal. The limits that it got are written to FOLDER/limites, one limit a
// line, as the number of the resource and its value: a process whose own limits are higher than those does not use
// this server but replaces it, once the calls that it serves are done.
//
// The keeper holds FOLDER/running.lock for as long as the server runs, and writes its process number into it; each of
// the two ends when the other does: SIGTERM to the keeper is passed to the server, and the server dies with the
// keeper. The keeper also ends the server when FOLDER is deleted or moved.
//
// It links nothing of the library, so that what stays up beside the server is small.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kLockSeconds = 10;
constexpr int kCheckSeconds = 2;
constexpr int kStopSeconds = 5;

constexpr rlim_t kKeepHard = RLIM_INFINITY - 1;

// What each limit is set to: the default of a fresh login. Where the hard limit is lower than a value that the server
// needs, this process raises it when it may; when it may not, the server is capped.
struct Limit {
  int resource;
  rlim_t wanted;  // kKeepHard: the hard limit, whatever it is
  bool needed;    // a lower hard limit caps the server
  bool compared;  // written to the limits file, for the processes that would use the server to compare with theirs
};

constexpr rlim_t kStackBytes = rlim_t{8} << 20;

constexpr Limit kLimits[] = {
    {RLIMIT_AS, RLIM_INFINITY, true, true},
    {RLIMIT_DATA, RLIM_INFINITY, true, true},
    {RLIMIT_FSIZE, RLIM_INFINITY, true, true},
    {RLIMIT_CPU, RLIM_INFINITY, true, true},
    {RLIMIT_RSS, RLIM_INFINITY, false, false},
    {RLIMIT_STACK, kStackBytes, true, false},
    {RLIMIT_CORE, 0, false, false},
    {RLIMIT_NOFILE, kKeepHard, false, true},
    {RLIMIT_NPROC, kKeepHard, false, true},
    {RLIMIT_MEMLOCK, kKeepHard, false, false},
    {RLIMIT_LOCKS, kKeepHard, false, false},
    {RLIMIT_SIGPENDING, kKeepHard, false, false},
    {RLIMIT_MSGQUEUE, kKeepHard, false, false},
    {RLIMIT_NICE, kKeepHard, false, false},
    {RLIMIT_RTPRIO, kKeepHard, false, false},
    {RLIMIT_RTTIME, kKeepHard, false, false},
};

// Sets every limit; true when one that the server needs stays below its value.
bool ResetLimits() {
  bool capped = false;
  for (const Limit& limit : kLimits) {
    rlimit now{};
    if (getrlimit(limit.resource, &now) != 0) continue;
    if (limit.wanted == kKeepHard) {
      now.rlim_cur = now.rlim_max;
    } else if (limit.wanted <= now.rlim_max) {
      now.rlim_cur = limit.wanted;
    } else {
      const rlimit raised{limit.wanted, limit.wanted};
      if (setrlimit(limit.resource, &raised) == 0) continue;
      now.rlim_cur = now.rlim_max;
      capped = capped || limit.needed;
    }
    setrlimit(limit.resource, &now);
  }
  return capped;
}

// The server's environment, which is also the keeper's: where its root and lock files are, that every other folder is
// under that root (its log too, which otherwise is the machine's), and that its temporary files are there as well (it
// also makes that folder its working one).
std::vector<std::string> Environment(const std::string& folder) {
  return {"FIREBIRD=" + folder, "FIREBIRD_LOCK=" + folder + "/lock", "FIREBIRD_BOOT_BUILD=1", "FIREBIRD_TMP=" + folder,
          "LANG=C.UTF-8",       "PATH=/usr/sbin:/usr/bin:/sbin:/bin"};
}

// Runs this program again with `environment` alone, unless it already has it: so nothing of the starter's environment,
// nor a library that it had preloaded, stays mapped in the keeper for as long as the server runs.
void KeepOnly(const std::vector<std::string>& environment, char** argv) {
  std::size_t count = 0;
  for (char** variable = environ; *variable != nullptr; ++variable, ++count) {
    if (count >= environment.size() || environment[count] != *variable) break;
  }
  if (count == environment.size() && environ[count] == nullptr) return;
  std::vector<char*> variables;
  for (const std::string& variable : environment) variables.push_back(const_cast<char*>(variable.c_str()));
  variables.push_back(nullptr);
  execve("/proc/self/exe", argv, variables.data());
  // Without the fresh start, the server still gets only its own variables.
}

struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const Identity&) const = default;
};

Identity IdentityOf(const std::string& path) {
  struct stat file {};
  if (stat(path.c_str(), &file) != 0) return {};
  return {file.st_dev, file.st_ino};
}

void Say(int stream, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(stream, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The log's line for what the keeper did, in the manner of the server's own.
void Log(std::string_view what) {
  char stamp[64];
  const std::time_t now = std::time(nullptr);
  std::strftime(stamp, sizeof stamp, "%a %b %e %H:%M:%S %Y", std::localtime(&now));
  Say(STDERR_FILENO, std::string("\nkestrum-database-server\t") + stamp + "\n\t" + std::string(what) + "\n");
}

[[noreturn]] void Fail(int report, std::string_view what) {
  Say(report, std::string(what) + " (" + std::strerror(errno) + ")");
  _exit(1);
}

// Points the standard streams at the null device and the log.
void DetachStreams(const std::string& log, int report) {
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  const int logged = open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (null < 0 || logged < 0) Fail(report, "Não foi possível abrir " + (null < 0 ? std::string("/dev/null") : log));
  if (dup2(null, STDIN_FILENO) < 0 || dup2(null, STDOUT_FILENO) < 0 || dup2(logged, STDERR_FILENO) < 0)
    Fail(report, "Não foi possível redirecionar a saída do servidor");
  close(null);
  close(logged);
}

void LockRunning(const std::string& folder, int report) {
  const std::string path = folder + "/running.lock";
  const int lock = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (lock < 0) Fail(report, "Não foi possível abrir " + path);
  for (int tries = 0; flock(lock, LOCK_EX | LOCK_NB) != 0; ++tries) {
    if (errno != EWOULDBLOCK && errno != EINTR) Fail(report, "Não foi possível travar " + path);
    if (tries >= kLockSeconds * 100) {
      errno = EWOULDBLOCK;
      Fail(report, "Outro servidor ainda trava " + path);
    }
    usleep(10'000);
  }
  // Named in the file, the holder is found without the kernel's table of every lock, which may miss a line while
  // other processes take and drop theirs.
  const std::string number = std::to_string(getpid()) + "\n";
  if (ftruncate(lock, 0) != 0 || pwrite(lock, number.data(), number.size(), 0) != static_cast<ssize_t>(number.size()))
    Fail(report, "Não foi possível escrever em " + path);
}

// Every signal with its default action and none blocked, whatever the starter ignored or blocked.
void ResetSignals() {
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &by_default, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The server's process, killed when the keeper ends.
[[noreturn]] void RunServer(const std::string& program, const std::string& folder, pid_t keeper) {
  ResetSignals();
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != keeper) _exit(1);
  const std::vector<std::string> environment = Environment(folder);
  std::vector<char*> variables;
  for (const std::string& variable : environment) variables.push_back(const_cast<char*>(variable.c_str()));
  variables.push_back(nullptr);
  char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
  execve(program.c_str(), arguments, variables.data());
  Log(std::string("Não foi possível executar ") + program + ": " + std::strerror(errno));
  _exit(127);
}

// Asks the server to end, and kills it when it does not within a few seconds.
[[noreturn]] void Stop(pid_t server, const sigset_t& signals) {
  kill(server, SIGTERM);
  const timespec patience{kStopSeconds, 0};
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (waitpid(server, nullptr, WNOHANG) == 0) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec - start.tv_sec >= patience.tv_sec) {
      kill(server, SIGKILL);
      waitpid(server, nullptr, 0);
      break;
    }
    const timespec tick{0, 100'000'000};
    sigtimedwait(&signals, nullptr, &tick);
  }
  _exit(0);
}

// Keeps the server until it ends, or until it is asked to end, or its installation goes.
[[noreturn]] void Keep(pid_t server, const std::string& folder, const sigset_t& signals) {
  const Identity installation = IdentityOf(folder);
  while (true) {
    const timespec tick{kCheckSeconds, 0};
    const int signal = sigtimedwait(&signals, nullptr, &tick);
    if (waitpid(server, nullptr, WNOHANG) != 0) _exit(0);
    if (signal == SIGTERM || signal == SIGINT || signal == SIGHUP || signal == SIGQUIT) Stop(server, signals);
    if (signal > 0) continue;
    if (IdentityOf(folder) != installation) Stop(server, signals);
  }
}

// Writes the limits that the server gets, for the processes that would use it.
void WriteLimits(const std::string& folder, int report) {
  std::string text;
  for (const Limit& limit : kLimits) {
    rlimit now{};
    if (!limit.compared || getrlimit(limit.resource, &now) != 0) continue;
    text += std::to_string(limit.resource) + " " + std::to_string(now.rlim_cur) + "\n";
  }
  const std::string path = folder + "/limites";
  const std::string draft = path + ".novo";
  const int file = open(draft.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (file < 0) Fail(report, "Não foi possível criar " + draft);
  Say(file, text);
  close(file);
  if (rename(draft.c_str(), path.c_str()) != 0) Fail(report, "Não foi possível criar " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] != '/') {
    Say(STDERR_FILENO, "Uso: kestrum-database-server PASTA (um caminho absoluto)\n");
    return 2;
  }
  const std::string folder = argv[1];
  KeepOnly(Environment(folder), argv);
  const std::string own = argv[0];
  const std::string program = own.substr(0, own.rfind('/') + 1) + "firebird";

  // A starter may have closed its standard streams: what this opens must not take their numbers.
  for (int number = 0; number >= 0 && number <= STDERR_FILENO;) {
    number = open("/dev/null", O_RDWR);
    if (number > STDERR_FILENO) close(number);
  }
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    std::perror("kestrum-database-server");
    return 1;
  }
  const pid_t keeper = fork();
  if (keeper < 0) {
    std::perror("kestrum-database-server");
    return 1;
  }
  if (keeper > 0) {
    // Waits for the keeper to start the server or to say why it could not.
    close(report[1]);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) != 0;) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      said.append(buffer, static_cast<std::size_t>(got));
    }
    if (said == "ok") return 0;
    Say(STDERR_FILENO, (said.empty() ? std::string("O servidor não pôde ser iniciado.") : said) + "\n");
    return 1;
  }

  close(report[0]);
  ResetSignals();
  setsid();
  umask(S_IRWXG | S_IRWXO);
  setpriority(PRIO_PROCESS, 0, 0);
  const bool capped = ResetLimits();
  if (chdir(folder.c_str()) != 0) Fail(report[1], "Não foi possível entrar em " + folder);
  // The report's descriptor and the lock's are the only ones kept.
  if (report[1] != STDERR_FILENO + 1) {
    if (dup3(report[1], STDERR_FILENO + 1, O_CLOEXEC) < 0) Fail(report[1], "Não foi possível preparar o relato");
    report[1] = STDERR_FILENO + 1;
  }
  close_range(STDERR_FILENO + 2, ~0U, 0);
  const pid_t self = getpid();
  LockRunning(folder, report[1]);
  WriteLimits(folder, report[1]);
  DetachStreams(folder + "/firebird3.0.log", report[1]);
  if (capped) {
    Log("Iniciado sob um limite de recursos que não pôde ser retirado: o primeiro processo que não o tenha o "
        "substitui.");
  }

  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&signals, signal);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  const pid_t server = fork();
  if (server < 0) Fail(report[1], "Não foi possível iniciar o servidor");
  if (server == 0) RunServer(program, folder, self);
  Say(report[1], "ok");
  close(report[1]);
  Keep(server, folder, signals);
}
