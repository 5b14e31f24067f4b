// A whole request through the plug-in, warm, with the rules database.

#include "bench/Floor.h"
#include "bench/Ratio.h"
#include "tests/support/ServiceHost.h"

namespace kmr::bench {
namespace {

Workload Request(int notes) {
  const auto run = [notes](benchmark::State& state) {
    const test::ServiceHost service;
    const std::string batch = TypicalNotes(notes);
    if (const std::string report = service.Report(batch); !report.ends_with("XML Válido")) {
      return state.SkipWithError(report.c_str());
    }
    for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(service.Report(batch));
  };
  return {run, static_cast<double>(notes)};
}

const Ratio kBatch{{.name = "request-of-50/floor", .subject = Request(50), .baseline = {Floor}, .target = 3}};
const Ratio kSingle{{.name = "request-of-1/compile-xsd-and-validate",
                     .subject = Request(1),
                     .baseline = {CompileXsdAndValidate},
                     .target = 0.25}};
const Ratio kGrowth{
    {.name = "note-of-500/note-of-50", .subject = Request(500), .baseline = Request(50), .target = 1.2}};

}  // namespace
}  // namespace kmr::bench
