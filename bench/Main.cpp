// Prints one "name ratio target" line for each figure whose name contains the argument, or for all of them.

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "bench/Floor.h"
#include "bench/Ratio.h"
#include "platform/runtime/Finally.h"

namespace kmr::bench {

std::vector<RatioDefinition>& Ratio::All() {
  static std::vector<RatioDefinition> all;
  return all;
}

namespace {

// A figure takes rounds until three in a row have found neither side faster than its best by more than 1%, and at
// most 12.
constexpr int kSteadyRounds = 3;
constexpr int kMostRounds = 12;
constexpr double kSteady = 0.01;
constexpr double kShortestTurn = 0.3;  // seconds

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

// Over iterations of at least `turn` seconds in all. The library's copy of `run` goes with the turn: kept until the
// next, it would keep its fixture alive past the figure's end, to be freed after those made later, or at exit after
// the state that it restores.
double SecondsPerIteration(const std::function<void(benchmark::State&)>& run, double turn) {
  benchmark::RegisterBenchmark("workload", run)->UseRealTime()->MinTime(turn);
  const platform::Finally unregister([] { benchmark::ClearRegisteredBenchmarks(); });
  TimeKeeper keeper;
  benchmark::RunSpecifiedBenchmarks(&keeper);
  return keeper.seconds;
}

// The best time of each part of a workload so far. A busy moment of the machine only lengthens a time, so the best is
// the nearest to what the work itself costs.
class Best {
 public:
  explicit Best(const Workload& workload) : workload_(workload) {}

  // Measures each part once more, over at least `turn` seconds; answers whether either was faster than its best by
  // more than `margin`.
  bool Improves(double turn, double margin) {
    last_run_ = SecondsPerIteration(workload_.run, turn);
    const bool run = Take(run_, last_run_, margin);
    return (workload_.less && Take(less_, SecondsPerIteration(workload_.less, turn), margin)) || run;
  }

  // Of the last measure of `run`.
  double LastSecondsPerIteration() const { return last_run_; }

  double SecondsPerUnit() const { return (run_ - (workload_.less ? less_ : 0)) / workload_.units; }

 private:
  static bool Take(double& best, double seconds, double margin) {
    const bool faster = seconds < best * (1 - margin);
    best = std::min(best, seconds);
    return faster;
  }

  const Workload& workload_;
  double run_ = std::numeric_limits<double>::infinity();
  double last_run_ = 0;
  double less_ = std::numeric_limits<double>::infinity();
};

// The speed of this machine varies, from one second to the next and over tens of them, by more than a target's margin;
// so a figure compares the best times of its sides. The two take turns, so that a slow moment favours neither, and
// the rounds go on until neither side has been faster than its best for a while. The baseline's turn lasts as long
// as an iteration of the subject, which may take seconds: a best over a shorter time would have caught a faster
// moment than any that the subject's could.
}  // namespace

double MeasureRatio(const Workload& subject_workload, const Workload& baseline_workload) {
  Best subject(subject_workload);
  Best baseline(baseline_workload);
  for (int round = 0, steady = 0; round < kMostRounds && steady < kSteadyRounds; ++round) {
    const bool subject_improved = subject.Improves(kShortestTurn, kSteady);
    const bool baseline_improved =
        baseline.Improves(std::max(kShortestTurn, subject.LastSecondsPerIteration()), kSteady);
    steady = subject_improved || baseline_improved ? 0 : steady + 1;
  }
  return subject.SecondsPerUnit() / baseline.SecondsPerUnit();
}

namespace {

double Measure(const RatioDefinition& ratio) {
  return ratio.measure ? ratio.measure() : MeasureRatio(ratio.subject, ratio.baseline);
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
  for (RatioDefinition& ratio : Ratio::All()) {
    if (ratio.name.find(filter) == std::string::npos) continue;
    try {
      Report(ratio);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s: %s\n", ratio.name.c_str(), error.what());
      status = 1;
    }
    ratio.subject = ratio.baseline = {};  // with any fixture that they keep, such as a started host
  }
  return status;
}
