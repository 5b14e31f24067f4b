#pragma once

#include <benchmark/benchmark.h>

#include <functional>

namespace kmr::bench {

// Per iteration: one warm request through the plug-in, with the rules database, of `notes` typical notes in a batch.
std::function<void(benchmark::State&)> Requesting(int notes);

}  // namespace kmr::bench
