// One plug-in under load: many threads, and many requests.

#include <malloc.h>

#include <future>
#include <stdexcept>

#include "bench/Floor.h"
#include "bench/Ratio.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Regex.h"
#include "tests/support/ServiceHost.h"

namespace kmr::bench {
namespace {

constexpr int kRequestsPerThread = 100;

// The report becomes the exception's message, so a failed run shows what the service answered.
void RequireValid(const test::ServiceHost& service, const std::string& notes) {
  const std::string report = service.Report(notes);
  if (!report.ends_with("XML Válido")) throw std::runtime_error(report);
}

Workload Threads(int count) {
  const auto run = [count](benchmark::State& state) {
    const test::ServiceHost service;
    const std::string note = TypicalNotes(1);
    const auto at_once = [&](int requests) {
      std::vector<std::future<void>> threads(count);
      for (auto& thread : threads) {
        thread = std::async(std::launch::async, [&] {
          for (int request = 0; request < requests; ++request) RequireValid(service, note);
        });
      }
      // `get` rethrows what a thread threw. Futures from std::async also wait for their thread
      // when destroyed, so even then no thread outlives `service` or `note`.
      for (auto& thread : threads) thread.get();
    };
    at_once(5);  // opens each thread's connection
    for ([[maybe_unused]] auto _ : state) at_once(kRequestsPerThread);
  };
  return {run, static_cast<double>(count * kRequestsPerThread)};
}

double ResidentKilobytes() {
  malloc_trim(0);  // or a leak could hide in what the figures before this one have freed
  return platform::StrToInt(platform::Regex(R"(VmRSS:\s*(\d+))").Extract(platform::ReadFile("/proc/self/status")));
}

double MemoryGrowth() {
  const test::ServiceHost service;
  const std::string note = TypicalNotes(1);
  const std::string batch = TypicalNotes(3);
  // Only the first kind of request below must succeed; this altered note and the one cut in half
  // exercise failing input.
  const std::string tampered = test::Edited(note, "5102", "1102");
  const std::function<void()> mix[] = {
      [&] { RequireValid(service, note); },
      [&] { service.Report(tampered, /*json=*/true); },
      [&] { service.Report(note.substr(0, note.size() / 2)); },
      [&] {
        service.Answer("kmrKestrumLote", {{"XML", batch}});
      },
      [&] {
        service.Answer("kmrListarRegras", {{"Login", "demo"}});
      },
  };
  const auto resident_after = [&](std::size_t requests) {
    // The five kinds take turns, so 1,000 requests are 200 of each.
    for (std::size_t request = 0; request < requests; ++request) mix[request % std::size(mix)]();
    return ResidentKilobytes();
  };
  // A statement of its own, since the operands of a division may be evaluated in either order.
  // These requests also fill what is filled only once, so that the ratio shows growth that goes
  // on: 100 MB here and 105 MB after 9,000 more give 1.05, the limit.
  const double early = resident_after(1'000);
  return resident_after(9'000) / early;
}

// An iteration counts 100 requests on 1 thread and 800 on 8, so equal times for both would give 8;
// at least 5 is asked for.
const Ratio kThreads{{.name = "note-on-1-thread/note-on-8-threads",
                      .subject = Threads(1),
                      .baseline = Threads(8),
                      .target = 5,
                      .at_least = true}};
const Ratio kMemory{{.name = "memory-after-10000-requests/after-1000", .measure = MemoryGrowth, .target = 1.05}};

}  // namespace
}  // namespace kmr::bench
