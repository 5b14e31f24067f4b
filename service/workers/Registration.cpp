#include "service/workers/Registration.h"

#include "service/plugin/kmrKestrumNFeFactory.h"
#include "service/workers/Preparation.h"

namespace kmr::service {
namespace {

struct TWorkerClass {
  std::string_view name;
  TqbComponentClass create;
};

template <class Worker>
constexpr TWorkerClass Row(std::string_view name) {
  return {name, TqbComponent::Create<Worker>};
}

constexpr TWorkerClass kWorkers[] = {
    Row<TkmrKestrumNFeLoadConfigWorker>("WK_kmrKestrumLoadConfig"),
};

}  // namespace

void RegisterWorkers() {
  for (const auto& [name, create] : kWorkers) KestrumNFePluginFactory().RegisterComponent(name, create);
}

}  // namespace kmr::service
