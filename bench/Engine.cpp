/*
 * Measures warm validation in one installed engine: a typical note against the floor of the bare
 * libraries, and an item of a 990-item note against an item of a 99-item note.
 */
#include <stdexcept>

#include "bench/Floor.h"
#include "bench/Ratio.h"
#include "tests/support/EngineData.h"

namespace kmr::bench {
namespace {

// One warm call with the fixed rules per iteration, on a note of `items` items.
Workload Validating(int items, double units) {
  const auto run = [items](benchmark::State& state) {
    const test::InstalledEngine installed;
    const std::string note = test::SignedNote({.items = items});
    // Besides stopping the run on an invalid note, this call is the warm-up, which stays out of
    // the timing.
    if (!installed.Validate(note).starts_with("XML Válido")) throw std::runtime_error("the note is not valid");
    for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(installed.Validate(note));
  };
  return {run, units};
}

const Ratio kNote{
    {.name = "engine-note/floor", .subject = Validating(kTypicalNote.items, 1), .baseline = {Floor}, .target = 2}};

const Ratio kItems{{.name = "engine-item-of-990/item-of-99",
                    .subject = Validating(990, 990),
                    .baseline = Validating(99, 99),
                    .target = 1.3}};

}  // namespace
}  // namespace kmr::bench
