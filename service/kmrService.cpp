#include "service/kmrService.h"

#include "platform/runtime/Console.h"
#include "service/plugin/kmrKestrumNFeConfig.h"
#include "service/plugin/kmrKestrumNFeFactory.h"
#include "service/plugin/kmrKestrumNFePlugin.h"
#include "service/plugin/kmrPluginManager.h"
#include "service/workers/Registration.h"

namespace kmr::service {
namespace {

void RegisterPluginClass() { PluginManager().RegisterClass(PluginClassName(), CreatePlugin<TkmrKestrumNFePlugin>); }

constexpr TStartUpStep kSteps[] = {
    {RegisterKestrumNFePluginFactory, UnregisterKestrumNFePluginFactory},
    SingletonStep<TkmrPluginManager>(),
    SingletonStep<TbzKestrumNFeConfig>(),
    {RegisterWorkers},
    {RegisterPluginClass},
};

constinit TLifecycle lifecycle(kSteps);

}  // namespace

TkmrService::TkmrService() {
  // A host's closed output would otherwise be the first file that the service opens.
  platform::FillClosedStandardStreams();
  lifecycle.Acquire();
}
TkmrService::~TkmrService() { lifecycle.Release(); }

}  // namespace kmr::service
