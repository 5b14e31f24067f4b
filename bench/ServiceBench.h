#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "bench/Ratio.h"
#include "tests/support/ServiceHost.h"

namespace kmr::bench {

// The started host that every workload of requests alive shares, for a process loads its plug-ins once.
std::shared_ptr<const test::ServiceHost> SharedService();

// Per iteration: one warm request through the plug-in, with the rules database, of a file of `notes` typical notes.
// A process runs one host at a time: every such workload of a figure shares one, unless its host is made each round.
std::function<void(benchmark::State&)> Requesting(int notes, Fixture host = Fixture::kKept);

}  // namespace kmr::bench
