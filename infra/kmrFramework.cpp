#include "infra/kmrFramework.h"

#include "infra/kmrBox.h"
#include "infra/kmrBoxException.h"
#include "infra/kmrCachedStrings.h"
#include "infra/kmrEventManager.h"
#include "infra/kmrLogPool.h"
#include "infra/kmrParts.h"
#include "infra/kmrQuarnFactory.h"

namespace kmr {
namespace {

constexpr std::pair<std::string_view, TqbComponentClass> kDefaultComponents[] = {
    {"PD_Product", TqbComponent::Create<TqbProduct>},     {"PD_ProductList", TqbComponent::Create<TqbProductList>},
    {"PT_Boolean", TqbComponent::Create<TqbBooleanPart>}, {"PT_String", TqbComponent::Create<TqbStringPart>},
    {"PT_Float", TqbComponent::Create<TqbFloatPart>},     {"PT_DateTime", TqbComponent::Create<TqbDateTimePart>},
    {"PT_Integer", TqbComponent::Create<TqbIntegerPart>}, {"PT_Object", TqbComponent::Create<TqbObjectPart>},
    {"TK_Track", TqbComponent::Create<TqbTrack>},         {"WF_Workflow", TqbComponent::Create<TqbWorkFlow>},
};

void RegisterDefaultFactory() {
  TqbComponentFactory& factory = ComponentFactories().RegisterFactory(kDefaultFactoryName);
  for (const auto& [name, component_class] : kDefaultComponents) factory.RegisterComponent(name, component_class);
}

class TSharedLogPool : public TkmrSingleton {
 public:
  TkmrLogPool Pool{"LOG_CMP", 10000, 5, 30000};
};

constexpr TStartUpStep kSteps[] = {
    SingletonStep<TkmrCachedStrings>(), SingletonStep<TqbComponentFactories>(), {RegisterDefaultFactory},
    SingletonStep<TkmrEventManager>(),  SingletonStep<TSharedLogPool>(),
};

constinit TLifecycle lifecycle(kSteps);

}  // namespace

void TLifecycle::Acquire() {
  const std::lock_guard lock(lock_);
  try {
    for (; started_ < steps_.size(); ++started_) steps_[started_].start();
  } catch (...) {
    Stop();
    throw;
  }
  ++users_;
}

void TLifecycle::Release() {
  const std::lock_guard lock(lock_);
  if (--users_ == 0) Stop();
}

void TLifecycle::Stop() {
  while (started_ > 0) {
    if (const auto stop = steps_[--started_].stop) stop();
  }
}

TkmrFramework::TkmrFramework() { lifecycle.Acquire(); }
TkmrFramework::~TkmrFramework() { lifecycle.Release(); }

TkmrLogPool& LogPool() {
  auto* shared = TkmrSingleton::Existing<TSharedLogPool>();
  if (!shared) throw EqbException("LogPool ainda não foi inicializado.");
  return shared->Pool;
}

}  // namespace kmr
