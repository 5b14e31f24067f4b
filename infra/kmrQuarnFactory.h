#pragma once

// Components are asked for by registered name: "PD_" products, "PT_" parts, "TK_" tracks, "WF_" workflows and "WK_"
// workers. Registration takes no lock and belongs to start-up; afterwards any thread may create components.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "infra/kmrBasicTypes.h"
#include "infra/kmrSingleton.h"

namespace kmr {

inline constexpr std::string_view kDefaultFactoryName = "QuarnBox";

// Builds the component of one registered name in its own way, and names it as it likes. Null leaves the job to the
// class of that name.
using TqbSmallFactory = std::unique_ptr<TqbComponent> (*)(std::string_view component_name,
                                                          std::string_view defaults_file_name);

using TOnCreateComponentEvent = std::function<std::unique_ptr<TqbComponent>(std::string_view name)>;
using TqbComponentList = std::map<std::string, TqbComponentClass, std::less<>>;
using TSmallFactoryList = TqbDictionary<TqbSmallFactory>;

class TqbComponentFactory {
 public:
  std::string FactoryName;
  TOnCreateComponentEvent OnCreateComponent;  // only stored

  // Classes and small factories alike, in the order of registration.
  const std::vector<std::string>& ComponentNames() const { return component_names_; }

  // The first registration of a name stays. Class names mind case; those of small factories do not.
  void RegisterComponent(std::string_view name, TqbComponentClass component_class);
  void RegisterSmallFactory(std::string_view name, TqbSmallFactory small_factory);

  // Tries this factory's small factories, then its classes, then the default factory's classes, and throws
  // EqbException when none knows the type. An empty name stands for the type's. The component's FactoryName is ours.
  virtual std::unique_ptr<TqbComponent> CreateComponent(std::string_view type, std::string_view name = {},
                                                        std::string_view defaults_file_name = {}) const;

  // The same for a component known to be a T.
  template <class T>
  std::unique_ptr<T> Create(std::string_view type, std::string_view name = {}) const {
    return As<T>(CreateComponent(type, name));
  }

  virtual ~TqbComponentFactory() = default;

 private:
  TqbComponentClass FindClass(std::string_view type) const;

  TqbComponentList classes_;
  TSmallFactoryList small_factories_;
  std::vector<std::string> component_names_;
};

// The registry of factories, by names that ignore case. An unknown name throws EqbItemNotFoundException.
class TqbComponentFactories : public TkmrSingleton {
 public:
  // Adds an empty factory. Throws EListError when the name is taken.
  TqbComponentFactory& RegisterFactory(std::string_view name);
  void UnregisterFactory(std::string_view name);

  TqbComponentFactory& Items(std::string_view name) const { return *factories_.Items(name); }
  int Count() const { return factories_.Count(); }
  int GetIndexOf(std::string_view name) const { return factories_.GetIndexOf(name); }
  const std::string& GetKeyOfIndex(int index) const { return factories_.GetKeyOfIndex(index); }
  TqbComponentFactory& GetValueOfIndex(int index) const { return *factories_.GetValueOfIndex(index); }

 private:
  TqbDictionary<std::unique_ptr<TqbComponentFactory>> factories_;
};

// Both throw EqbException before start-up and after shut-down.
TqbComponentFactories& ComponentFactories();
TqbComponentFactory& DefaultComponentFactory();

}  // namespace kmr
