#include "infra/kmrQuarnFactory.h"

#include "infra/kmrBoxException.h"

namespace kmr {

using namespace platform;

void TqbComponentFactory::RegisterComponent(std::string_view name, TqbComponentClass component_class) {
  if (classes_.emplace(name, component_class).second) component_names_.emplace_back(name);
}

void TqbComponentFactory::RegisterSmallFactory(std::string_view name, TqbSmallFactory small_factory) {
  if (small_factories_.ContainsKey(name)) return;
  small_factories_.Add(name, small_factory);
  component_names_.emplace_back(name);
}

TqbComponentClass TqbComponentFactory::FindClass(std::string_view type) const {
  const auto found = classes_.find(type);
  return found == classes_.end() ? nullptr : found->second;
}

std::unique_ptr<TqbComponent> TqbComponentFactory::CreateComponent(std::string_view type, std::string_view name,
                                                                   std::string_view) const {
  std::unique_ptr<TqbComponent> component;
  if (const TqbSmallFactory* small_factory = small_factories_.TryGetValue(type)) component = (*small_factory)(name, "");
  if (!component) {
    TqbComponentClass component_class = FindClass(type);
    if (!component_class) component_class = DefaultComponentFactory().FindClass(type);
    if (!component_class) throw EqbException(Fmt("Componente [%s] não encontrado na factory [%s].", type, FactoryName));
    component = component_class();
    component->SetName(name.empty() ? type : name);
  }
  component->SetFactoryName(FactoryName);
  return component;
}

TqbComponentFactory& TqbComponentFactories::RegisterFactory(std::string_view name) {
  factories_.Add(name, std::make_unique<TqbComponentFactory>());
  TqbComponentFactory& factory = Items(name);
  factory.FactoryName = name;
  return factory;
}

void TqbComponentFactories::UnregisterFactory(std::string_view name) {
  Items(name);  // throws for an unknown name
  factories_.Remove(name);
}

TqbComponentFactories& ComponentFactories() {
  auto* factories = TkmrSingleton::Existing<TqbComponentFactories>();
  if (!factories) throw EqbException("WorkerFactory ainda não inicializada.");
  return *factories;
}

TqbComponentFactory& DefaultComponentFactory() { return ComponentFactories().Items(kDefaultFactoryName); }

}  // namespace kmr
