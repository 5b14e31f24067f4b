// The `kestrum` command, from the start of its process to its end.

#include <sys/resource.h>

#include <filesystem>
#include <future>
#include <limits>

#include "bench/Floor.h"
#include "bench/Ratio.h"
#include "platform/crypto/Secrets.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Process.h"
#include "platform/runtime/Text.h"
#include "platform/sql/LocalServer.h"
#include "tests/support/EngineData.h"
#include "tests/support/ServiceHost.h"

namespace kmr::bench {
namespace {

using platform::RunProgram;

// Installed as set-up lays it out with today's package: beside it, the package of the period before, which set-up
// brings itself. So a command has more than one package of the layout to choose from.
struct InstalledCommand : test::ServiceFolder {
  InstalledCommand() {
    Link("libkmrKestrumClientX.so", test::StagePath("libkmrKestrumClientX.so"));
    Link("Esquemas/vm60/PLS/pl_010b", test::SchemaPackage("pl_010b"));
  }

  const std::string program = Install("kestrum");
};

// A typical note issued in a period of one package, which judges it.
struct Period {
  int month;  // of 2026
  std::string_view package;
};
constexpr Period kNewestPeriod{.month = 5, .package = "pl_010c"};
constexpr Period kEarlierPeriod{.month = 1, .package = "pl_010b"};

// As users send it: after the declaration.
std::string NoteOf(Period period) {
  return platform::Concat(kDeclaration, test::SignedNote({.items = kTypicalNote.items, .month = period.month}));
}

struct ColdValidations {
  explicit ColdValidations(Period period) : note(installed.Write("nota.xml", NoteOf(period))) {}

  // As from a user's shell: without the database client's settings that this process made for its own, and with the
  // key that the installation's server password is stored under. Named, since the baseline's folder is the newer and
  // so holds the key of this process.
  void Validate() const {
    RunProgram({installed.program, "validar", note},
               {.environment = {"FIREBIRD=", "FIREBIRD_LOCK=", "KESTRUM_KEY_FILE=" + installed.Path("secret.key")}});
  }

  const InstalledCommand installed;
  const std::string note;
};

void ValidateCold(const ColdValidations& validations) { validations.Validate(); }

// A process for each validation; the installation is kept from round to round.
Workload ValidatingCold(Period period) {
  return {WithFixture(
      Fixture::kKept, [period] { return std::make_unique<ColdValidations>(period); }, ValidateCold)};
}

// The installation's server stopped, then two validations: the first under a cap of memory that its server keeps, or
// without one, and the second without. After a capped start the second waits for that server's calls to end and
// starts another in its place.
Workload StartingAfter(bool capped) {
  return {WithFixture(
      Fixture::kKept, [] { return std::make_unique<ColdValidations>(kNewestPeriod); },
      [capped](const ColdValidations& validations) {
        platform::StopLocalServer();
        if (capped) {
          RunProgram({"sh", "-c", R"(ulimit -v 1500000 && exec "$@")", "sh", validations.installed.program, "validar",
                      validations.note},
                     {.environment = {"FIREBIRD=", "FIREBIRD_LOCK=",
                                      "KESTRUM_KEY_FILE=" + validations.installed.Path("secret.key")}});
        } else {
          validations.Validate();
        }
        validations.Validate();
      })};
}

struct Xmllints {
  explicit Xmllints(Period period)
      : note(folder.Write("nota.xml", NoteOf(period))),
        schema(test::SchemaPackage(period.package) + "/nfe_v4.00.xsd") {}

  const test::HostFolder folder;
  const std::string note;
  const std::string schema;
};

void CheckWithXmllint(const Xmllints& xmllints) {
  RunProgram({"xmllint", "--noout", "--schema", xmllints.schema, xmllints.note});
}

Workload Xmllint(Period period) {
  return {WithFixture(
      Fixture::kKept, [period] { return std::make_unique<Xmllints>(period); }, CheckWithXmllint)};
}

// Per iteration, `count` commands at once, each on a thread of its own: the workload's fixture, with its iteration.
template <class Commands>
Workload AtOnce(int count, void (*command)(const Commands&)) {
  return {WithFixture(
              Fixture::kKept, [] { return std::make_unique<Commands>(kNewestPeriod); },
              [count, command](const Commands& commands) {
                std::vector<std::future<void>> running;
                for (int i = 0; i < count; ++i)
                  running.push_back(std::async(std::launch::async, command, std::cref(commands)));
                for (auto& one : running) one.get();
              }),
          static_cast<double>(count)};
}

// How many times the throughput of one command that of 20 at once is, for ours over the same for xmllint: what the
// machine's cores give xmllint, ours should keep. Ours share their installation, and so its database server.
double ConcurrentGainOverXmllints() {
  constexpr int kAtOnce = 20;
  return MeasureRatio(ValidatingCold(kNewestPeriod), AtOnce<ColdValidations>(kAtOnce, ValidateCold)) /
         MeasureRatio(Xmllint(kNewestPeriod), AtOnce<Xmllints>(kAtOnce, CheckWithXmllint));
}

// In seconds, the processor time of this process's children that have ended, user and system.
double ChildrenProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// In seconds, the processor time of process `pid`, user and system, with that of its children that have ended; 0 when
// it has ended itself.
double ProcessorSecondsOf(const std::string& pid) {
  static const double kTicks = static_cast<double>(sysconf(_SC_CLK_TCK));
  try {
    // After the name in parentheses: utime, stime, cutime and cstime are the 12th to 15th fields.
    const std::string stat = platform::ReadFile(platform::Concat("/proc/", pid, "/stat"));
    const std::vector<std::string_view> fields =
        platform::Split(std::string_view(stat).substr(stat.rfind(')') + 2), " ");
    double seconds = 0;
    for (int field = 11; field <= 14; ++field) seconds += std::stod(std::string(fields.at(field))) / kTicks;
    return seconds;
  } catch (const std::exception&) {
    return 0;
  }
}

// The same for `pid` and all that descend from it and run: each of its threads lists the children that it started.
double ProcessorSecondsOfTree(const std::string& pid) {
  double seconds = ProcessorSecondsOf(pid);
  std::error_code ended;
  for (const auto& thread : std::filesystem::directory_iterator(platform::Concat("/proc/", pid, "/task"), ended)) {
    try {
      const std::string children = platform::ReadFile((thread.path() / "children").string());
      for (const std::string_view child : platform::Split(platform::TrimView(children), " ")) {
        if (!child.empty()) seconds += ProcessorSecondsOfTree(std::string(child));
      }
    } catch (const std::exception&) {
      // It ended meanwhile.
    }
  }
  return seconds;
}

// In seconds, the processor time of the processes that run in `folder`, and of all that descend from them: the
// database server of an installation is the child of a keeper that runs in its own, and itself runs elsewhere.
// Throws when none runs there: a server that could not be found would count as free.
double ProcessorSecondsIn(const std::string& folder) {
  const std::string real = platform::RealPath(folder);
  double seconds = 0;
  bool found = false;
  for (const auto& process : std::filesystem::directory_iterator("/proc")) {
    std::error_code unreadable;
    if (std::filesystem::read_symlink(process.path() / "cwd", unreadable) != real || unreadable) continue;
    seconds += ProcessorSecondsOfTree(process.path().filename().string());
    found = true;
  }
  if (!found) throw std::runtime_error("no process runs in " + folder);
  return seconds;
}

// The processor time of a cold validation, with what its database server spends on it, over that of xmllint's check:
// the best of a few rounds of each in turn, as processor time varies less than the clock but still with the load.
double ColdProcessorOverXmllint() {
  constexpr int kRounds = 5;
  constexpr int kCommandsPerRound = 20;
  const ColdValidations ours(kNewestPeriod);
  const Xmllints theirs(kNewestPeriod);
  ours.Validate();  // starts the server
  const std::string server = ours.installed.Path("firebird/server");
  const auto per_command = [&](const auto& run, bool with_server) {
    const double start = ChildrenProcessorSeconds() + (with_server ? ProcessorSecondsIn(server) : 0);
    for (int i = 0; i < kCommandsPerRound; ++i) run();
    const double end = ChildrenProcessorSeconds() + (with_server ? ProcessorSecondsIn(server) : 0);
    return (end - start) / kCommandsPerRound;
  };
  double best_ours = std::numeric_limits<double>::infinity();
  double best_theirs = best_ours;
  for (int round = 0; round < kRounds; ++round) {
    best_ours = std::min(best_ours, per_command([&] { ours.Validate(); }, true));
    best_theirs = std::min(best_theirs, per_command([&] { CheckWithXmllint(theirs); }, false));
  }
  return best_ours / best_theirs;
}

// In bytes. The peak of a child of ours would count our own memory, which it has until it loads its program.
double PeakOf(const test::HostFolder& folder, std::vector<std::string> program) {
  program.insert(program.begin(), {"time", "--format=%M", "--output=" + folder.Path("peak")});
  RunProgram(program, {.environment = {"KESTRUM_KEY_FILE=" + platform::SecretKeyFile()}});
  return std::stod(folder.Read("peak")) * 1024;
}

double PeakOver100Megabytes() {
  const InstalledCommand installed;
  const std::string note = installed.Write("nota.xml", test::SignedNote({.items = 990}));
  return PeakOf(installed, {installed.program, "validar", note}) / 100e6;
}

double PeakOfBatchOverFloor() {
  const InstalledCommand installed;
  const std::string notes = TypicalNotes(2000);
  const std::string batch = installed.Write("lote.xml", platform::Concat(kDeclaration, notes));
  const std::string wrapped = installed.Write("lote-envolto.xml", WrappedBatch(notes));
  const std::string bench = std::filesystem::read_symlink("/proc/self/exe");
  return PeakOf(installed, {installed.program, "validar", batch}) /
         PeakOf(installed, {bench, std::string(kCheckBatchAtOnce), wrapped});
}

const Ratio kColdNewest{{.name = "command-cold-newest-period/xmllint",
                         .subject = ValidatingCold(kNewestPeriod),
                         .baseline = Xmllint(kNewestPeriod),
                         .target = 2}};
const Ratio kColdEarlier{{.name = "command-cold-earlier-period/xmllint",
                          .subject = ValidatingCold(kEarlierPeriod),
                          .baseline = Xmllint(kEarlierPeriod),
                          .target = 2}};
const Ratio kColdProcessor{
    {.name = "command-cold-processor-with-server/xmllint", .measure = ColdProcessorOverXmllint, .target = 2.5}};
const Ratio kConcurrent{{.name = "command-gain-of-20-at-once/xmllint-gain",
                         .measure = ConcurrentGainOverXmllints,
                         .target = 0.8,
                         .at_least = true}};
const Ratio kCappedStart{{.name = "command-after-a-capped-start/after-a-start",
                          .subject = StartingAfter(true),
                          .baseline = StartingAfter(false),
                          .target = 1.5}};
const Ratio kPeak{{.name = "command-peak-of-990-items/100-MB", .measure = PeakOver100Megabytes, .target = 1}};
const Ratio kBatchPeak{{.name = "command-peak-of-2000-notes/floor", .measure = PeakOfBatchOverFloor, .target = 1.2}};

}  // namespace
}  // namespace kmr::bench
