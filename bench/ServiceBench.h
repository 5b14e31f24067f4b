#pragma once

#include <benchmark/benchmark.h>

#include <functional>

#include "bench/Ratio.h"

namespace kmr::bench {

// Per iteration: one warm request through the plug-in, with the rules database, of a file of `notes` typical notes.
// A process runs one host at a time: every such workload of a figure shares one, unless its host is made each round.
std::function<void(benchmark::State&)> Requesting(int notes, Fixture host = Fixture::kKept);

}  // namespace kmr::bench
