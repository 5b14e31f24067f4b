#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "infra/kmrSingleton.h"
#include "platform/runtime/System.h"
#include "service/plugin/kmrPlugin.h"

namespace kmr::service {

// A reference to a plug-in class: `CreatePlugin<TMyPlugin>`.
using TPluginClass = std::unique_ptr<IkmrPlugin> (*)();

template <class T>
std::unique_ptr<IkmrPlugin> CreatePlugin() {
  return std::make_unique<T>();
}

// Owns the process's plug-ins, by names that ignore case. It starts empty and takes no lock: the host fills it before
// the first request, and then any thread may read it.
class TkmrPluginManager : public TkmrSingleton {
 public:
  // Makes a class known to the loaders; the first of a name stays. A package calls it while it is being loaded.
  void RegisterClass(std::string_view class_name, TPluginClass plugin_class);

  // The loaders throw EqbPluginAlreadyInstalledException when the name is taken, and EqbPluginNotFoundException when
  // the class or the package is missing.
  IkmrPlugin& LoadFromClassName(std::string_view name, std::string_view class_name);

  // A package is a shared library whose export `const char* PluginClassName()` names its class; without that export
  // this throws EqbPluginClassNameNotFoundException.
  IkmrPlugin& LoadFromPackage(std::string_view name, std::string_view path);

  // From a package when `path` is a file, otherwise from the class of that name.
  IkmrPlugin& LoadPlugin(std::string_view name, std::string_view path);

  // Loads "Log" and "BasicAuth", unless they are there, from their packages in the current directory.
  void LoadNativePlugins();

  bool HasPlugin(std::string_view name) const { return plugins_.ContainsKey(name); }

  // Throws EqbException.
  IkmrPlugin& GetPluginList(std::string_view name) const;

  // Throws EqbItemNotFoundException.
  void UnloadPlugin(std::string_view name);

  // All plug-ins, then all packages.
  void UnloadPlugins();

  // Their plug-ins must be gone.
  void UnloadPackages();

 protected:
  void Done() override { UnloadPlugins(); }

 private:
  struct TPackage {
    std::unique_ptr<platform::DynamicLibrary> library;
    std::vector<std::string> class_names;
  };

  const platform::DynamicLibrary& LoadPackage(std::string_view path);
  IkmrPlugin* Install(std::string_view name, std::string_view class_name);

  TqbDictionary<TPluginClass> classes_;
  std::vector<TPackage> packages_;
  TqbDictionary<std::unique_ptr<IkmrPlugin>> plugins_;
};

// Throws EqbException before start-up and after shut-down.
TkmrPluginManager& PluginManager();

// One interface of the plug-in of that name. Throws EqbException without the plug-in, and EInvalidCast without the
// interface.
template <class Interface>
Interface& GetPlugin(std::string_view name) {
  return As<Interface>(PluginManager().GetPluginList(name));
}

}  // namespace kmr::service
