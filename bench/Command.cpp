// The `kestrum` command, from the start of its process to its end.

#include "bench/Floor.h"
#include "bench/Ratio.h"
#include "platform/runtime/Process.h"
#include "tests/support/EngineData.h"
#include "tests/support/ServiceHost.h"

namespace kmr::bench {
namespace {

using platform::RunProgram;

struct InstalledCommand : test::ServiceFolder {
  InstalledCommand() { Link("libkmrKestrumClientX.so", test::StagePath("libkmrKestrumClientX.so")); }

  const std::string program = Install("kestrum");
};

void ValidateCold(benchmark::State& state) {
  const InstalledCommand installed;
  const std::string note = installed.Write("nota.xml", TypicalNotes(1));
  for ([[maybe_unused]] auto _ : state) RunProgram({installed.program, "validar", note});
}

void Xmllint(benchmark::State& state) {
  const test::HostFolder folder;
  const std::string note = folder.Write("nota.xml", TypicalNotes(1));
  const std::string schema = test::SchemaPackage("pl_010c") + "/nfe_v4.00.xsd";
  for ([[maybe_unused]] auto _ : state) RunProgram({"xmllint", "--noout", "--schema", schema, note});
}

// The peak of a child of ours would count our own memory, which it has until it loads its program.
double PeakOver100Megabytes() {
  const InstalledCommand installed;
  const std::string note = installed.Write("nota.xml", test::SignedNote({.items = 990}));
  RunProgram({"time", "--format=%M", "--output=" + installed.Path("peak"), installed.program, "validar", note});
  const std::string kilobytes = installed.Read("peak");
  return std::stod(kilobytes) * 1024 / 100e6;
}

const Ratio kCold{{.name = "command-cold/xmllint", .subject = {ValidateCold}, .baseline = {Xmllint}, .target = 6}};
const Ratio kPeak{{.name = "command-peak-of-990-items/100-MB", .measure = PeakOver100Megabytes, .target = 1}};

}  // namespace
}  // namespace kmr::bench
