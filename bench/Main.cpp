// Prints one "name ratio target" line for each figure whose name contains the argument, or for all of them.

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "bench/Floor.h"
#include "bench/Ratio.h"

namespace kmr::bench {

std::vector<RatioDefinition>& Ratio::All() {
  static std::vector<RatioDefinition> all;
  return all;
}

namespace {

constexpr int kRounds = 3;
constexpr double kSecondsPerRound = 0.3;

class TimeKeeper : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) throw std::runtime_error(run.error_message);
      seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
    }
  }

  double seconds = 0;
};

double SecondsPerIteration(const std::function<void(benchmark::State&)>& run) {
  benchmark::ClearRegisteredBenchmarks();
  benchmark::RegisterBenchmark("workload", run)->UseRealTime()->MinTime(kSecondsPerRound);
  TimeKeeper keeper;
  benchmark::RunSpecifiedBenchmarks(&keeper);
  return keeper.seconds;
}

double SecondsPerUnit(const Workload& workload) {
  const double less = workload.less ? SecondsPerIteration(workload.less) : 0;
  return (SecondsPerIteration(workload.run) - less) / workload.units;
}

// The two sides take turns and each keeps its best round, so that a busy moment of the machine favours neither.
double Measure(const RatioDefinition& ratio) {
  if (ratio.measure) return ratio.measure();
  double subject = std::numeric_limits<double>::infinity();
  double baseline = subject;
  for (int round = 0; round < kRounds; ++round) {
    subject = std::min(subject, SecondsPerUnit(ratio.subject));
    baseline = std::min(baseline, SecondsPerUnit(ratio.baseline));
  }
  return subject / baseline;
}

void Report(const RatioDefinition& ratio) {
  const double value = Measure(ratio);
  const bool met = ratio.at_least ? value >= ratio.target : value <= ratio.target;
  std::printf("%-48s %7.3f  %s%g%s\n", ratio.name.c_str(), value, ratio.at_least ? ">=" : "<=", ratio.target,
              met ? "" : "  missed");
  std::fflush(stdout);
}

}  // namespace
}  // namespace kmr::bench

int main(int argc, char** argv) {
  using namespace kmr::bench;
  // The baseline of a peak of memory runs in a process of its own.
  if (argc == 3 && std::string_view(argv[1]) == kCheckBatchAtOnce) {
    try {
      return CheckBatchAtOnce(argv[2]);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s: %s\n", argv[2], error.what());
      return 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  const std::string filter = argc > 1 ? argv[1] : "";
  std::ranges::sort(Ratio::All(), {}, &RatioDefinition::name);
  int status = 0;
  for (const RatioDefinition& ratio : Ratio::All()) {
    if (ratio.name.find(filter) == std::string::npos) continue;
    try {
      Report(ratio);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s: %s\n", ratio.name.c_str(), error.what());
      status = 1;
    }
  }
  return status;
}
