// A whole request through the plug-in, warm, with the rules database.

#include "bench/ServiceBench.h"

#include <stdexcept>

#include "bench/Floor.h"
#include "bench/Ratio.h"

namespace kmr::bench {

std::shared_ptr<const test::ServiceHost> SharedService() {
  static std::weak_ptr<const test::ServiceHost> shared;
  if (std::shared_ptr<const test::ServiceHost> service = shared.lock()) return service;
  auto service = std::make_shared<const test::ServiceHost>();
  shared = service;
  return service;
}

namespace {

struct Requests {
  const std::shared_ptr<const test::ServiceHost> service = SharedService();
  const std::string batch;
};

}  // namespace

std::function<void(benchmark::State&)> Requesting(int notes, Fixture host) {
  return WithFixture(
      host,
      [notes] {
        auto requests = std::make_unique<Requests>(Requests{.batch = TypicalFile(notes)});
        if (const std::string report = requests->service->Report(requests->batch); !report.ends_with("XML Válido"))
          throw std::runtime_error(report);
        return requests;
      },
      [](const Requests& requests) { benchmark::DoNotOptimize(requests.service->Report(requests.batch)); });
}

namespace {

Workload Request(int notes) { return {Requesting(notes), static_cast<double>(notes)}; }

const Ratio kBatch{{.name = "request-of-50/floor", .subject = Request(50), .baseline = {Floor}, .target = 3}};
const Ratio kSingle{{.name = "request-of-1/compile-xsd-and-validate",
                     .subject = Request(1),
                     .baseline = {CompileXsdAndValidate},
                     .target = 0.25}};
const Ratio kFurther{{.name = "request-further-note/floor",
                      .subject = {.run = Requesting(501), .units = 500, .less = Requesting(1)},
                      .baseline = {.run = FloorOfBatch(501), .units = 501},
                      .target = 1.15}};
const Ratio kFurtherOfMany{{.name = "request-further-note-of-5001/floor",
                            .subject = {.run = Requesting(5001), .units = 5000, .less = Requesting(1)},
                            .baseline = {.run = FloorOfBatch(5001), .units = 5001},
                            .target = 1.15}};
const Ratio kGrowth{
    {.name = "note-of-500/note-of-50", .subject = Request(500), .baseline = Request(50), .target = 1.2}};

}  // namespace
}  // namespace kmr::bench
