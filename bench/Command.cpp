// The `kestrum` command, from the start of its process to its end.

#include <filesystem>

#include "bench/Floor.h"
#include "bench/Ratio.h"
#include "platform/crypto/Secrets.h"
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

std::string NoteOf(Period period) { return test::SignedNote({.items = kTypicalNote.items, .month = period.month}); }

struct ColdValidations {
  explicit ColdValidations(Period period) : note(installed.Write("nota.xml", NoteOf(period))) {}

  const InstalledCommand installed;
  const std::string note;
};

// A process for each validation; the installation is kept from round to round.
Workload ValidatingCold(Period period) {
  return {WithFixture(
      Fixture::kKept, [period] { return std::make_unique<ColdValidations>(period); },
      [](const ColdValidations& validations) {
        // As from a user's shell: without the database client's settings that this process made for its own, and
        // with the key that the installation's server password is stored under. Named, since the baseline's folder
        // is the newer and so holds the key of this process.
        const std::string key = validations.installed.Path("secret.key");
        RunProgram({validations.installed.program, "validar", validations.note},
                   {.environment = {"FIREBIRD=", "FIREBIRD_LOCK=", "KESTRUM_KEY_FILE=" + key}});
      })};
}

// The installation's server stopped, then two validations: the first under a cap of memory that its server keeps, or
// without one, and the second without. After a capped start the second waits for that server's calls to end and
// starts another in its place.
Workload StartingAfter(bool capped) {
  return {WithFixture(
      Fixture::kKept, [] { return std::make_unique<ColdValidations>(kNewestPeriod); },
      [capped](const ColdValidations& validations) {
        const std::string key = validations.installed.Path("secret.key");
        const platform::RunOptions options = {
            .environment = {"FIREBIRD=", "FIREBIRD_LOCK=", "KESTRUM_KEY_FILE=" + key}};
        platform::StopLocalServer();
        RunProgram({"sh", "-c", platform::Concat(capped ? "ulimit -v 1500000 && " : "", R"(exec "$@")"), "sh",
                    validations.installed.program, "validar", validations.note},
                   options);
        RunProgram({validations.installed.program, "validar", validations.note}, options);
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

Workload Xmllint(Period period) {
  return {WithFixture(
      Fixture::kKept, [period] { return std::make_unique<Xmllints>(period); },
      [](const Xmllints& xmllints) {
        RunProgram({"xmllint", "--noout", "--schema", xmllints.schema, xmllints.note});
      })};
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
  const std::string batch = installed.Write("lote.xml", notes);
  const std::string wrapped = installed.Write("lote-envolto.xml", WrappedBatch(notes));
  const std::string bench = std::filesystem::read_symlink("/proc/self/exe");
  return PeakOf(installed, {installed.program, "validar", batch}) /
         PeakOf(installed, {bench, std::string(kCheckBatchAtOnce), wrapped});
}

const Ratio kColdNewest{{.name = "command-cold-newest-period/xmllint",
                         .subject = ValidatingCold(kNewestPeriod),
                         .baseline = Xmllint(kNewestPeriod),
                         .target = 3}};
const Ratio kColdEarlier{{.name = "command-cold-earlier-period/xmllint",
                          .subject = ValidatingCold(kEarlierPeriod),
                          .baseline = Xmllint(kEarlierPeriod),
                          .target = 3}};
const Ratio kCappedStart{{.name = "command-after-a-capped-start/after-a-start",
                          .subject = StartingAfter(true),
                          .baseline = StartingAfter(false),
                          .target = 1.5}};
const Ratio kPeak{{.name = "command-peak-of-990-items/100-MB", .measure = PeakOver100Megabytes, .target = 1}};
const Ratio kBatchPeak{{.name = "command-peak-of-2000-notes/floor", .measure = PeakOfBatchOverFloor, .target = 1.5}};

}  // namespace
}  // namespace kmr::bench
