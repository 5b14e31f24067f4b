#pragma once

// A speed figure is the time of a subject over the time of its baseline, both measured in the same run, so that it
// means the same on any machine.
//
//   void SignNote(benchmark::State& state) { ...; for (auto _ : state) ...; }
//   const Ratio kSigning{{.name = "sign-note/bare-xmlsec", .subject = {SignNote}, .baseline = {BareXmlsec}, .target
//   = 1.5}};

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kmr::bench {

struct Workload {
  std::function<void(benchmark::State&)> run;
  double units = 1;  // the notes or items of one iteration; times are compared per unit
  // When set, its time is taken off that of `run`, so that `units` count only what `run` does beyond it: the further
  // notes of a batch, without what its first one costs.
  std::function<void(benchmark::State&)> less;
};

struct RatioDefinition {
  std::string name;
  Workload subject;
  Workload baseline;
  std::function<double()> measure;  // in place of the two, for a ratio that is not one of times
  double target = 1;
  bool at_least = false;  // the target is a floor, not a ceiling
};

// Whether a workload's fixture is made at its first round and kept for its others, for one, such as a started host,
// that takes longer to make than a round to measure; or made afresh at each round, as where two fixtures of a figure
// cannot live at once. A kept fixture goes with the figure, once that is measured.
enum class Fixture { kKept, kEachRound };

// Per iteration, `iteration(fixture)`, with the fixture that `make` gives.
template <class Make, class Iteration>
std::function<void(benchmark::State&)> WithFixture(Fixture lifetime, Make make, Iteration iteration) {
  auto kept = std::make_shared<decltype(make())>();
  return [lifetime, make, iteration, kept](benchmark::State& state) {
    auto fresh = lifetime == Fixture::kEachRound ? make() : nullptr;
    if (!fresh && !*kept) *kept = make();
    auto& fixture = fresh ? *fresh : **kept;
    for ([[maybe_unused]] auto _ : state) iteration(fixture);
  };
}

// The time per unit of `subject` over that of `baseline`, each the best of rounds in which the two take turns, so that
// a slow moment of the machine favours neither. A `measure` may combine several.
double MeasureRatio(const Workload& subject, const Workload& baseline);

// Defining one at namespace scope adds it to the run.
struct Ratio {
  explicit Ratio(RatioDefinition definition) { All().push_back(std::move(definition)); }
  static std::vector<RatioDefinition>& All();
};

}  // namespace kmr::bench
