#include "service/plugin/kmrPluginManager.h"

#include "infra/kmrBoxException.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"

namespace kmr::service {

using namespace platform;

void TkmrPluginManager::RegisterClass(std::string_view class_name, TPluginClass plugin_class) {
  if (!classes_.ContainsKey(class_name)) classes_.Add(class_name, plugin_class);
}

// Null when the class is unknown.
IkmrPlugin* TkmrPluginManager::Install(std::string_view name, std::string_view class_name) {
  if (HasPlugin(name)) {
    throw EqbPluginAlreadyInstalledException(Fmt("Plugin \"%s\" (%s) já foi carregado", name, class_name));
  }
  const TPluginClass* plugin_class = classes_.TryGetValue(class_name);
  if (!plugin_class) return nullptr;
  plugins_.Add(name, (*plugin_class)());
  return &GetPluginList(name);
}

IkmrPlugin& TkmrPluginManager::LoadFromClassName(std::string_view name, std::string_view class_name) {
  if (IkmrPlugin* plugin = Install(name, class_name)) return *plugin;
  throw EqbPluginNotFoundException(Fmt("Plugin \"%s (%s)\" não foi encontrado", name, class_name));
}

const DynamicLibrary& TkmrPluginManager::LoadPackage(std::string_view path) {
  const int known_classes = classes_.Count();
  TPackage package;
  try {
    package.library = std::make_unique<DynamicLibrary>(path);
  } catch (const EInOutError&) {
    throw EqbPluginNotFoundException(Fmt("Não foi possível carregar o pacote \"%s\"", path));
  }
  for (int i = known_classes; i < classes_.Count(); ++i) package.class_names.push_back(classes_.GetKeyOfIndex(i));
  return *packages_.emplace_back(std::move(package)).library;
}

IkmrPlugin& TkmrPluginManager::LoadFromPackage(std::string_view name, std::string_view path) {
  const auto get_class_name = LoadPackage(path).Find<const char*()>("PluginClassName");
  if (!get_class_name) {
    throw EqbPluginClassNameNotFoundException(Fmt("Método PluginClassName não foi encontrado no plugin \"%s\"", path));
  }
  const std::string_view class_name = get_class_name();
  if (IkmrPlugin* plugin = Install(name, class_name)) return *plugin;
  throw EqbPluginNotFoundException(
      Fmt("Plugin \"%s (%s)\" não foi encontrado no pacote \"%s\"", name, class_name, path));
}

IkmrPlugin& TkmrPluginManager::LoadPlugin(std::string_view name, std::string_view path) {
  return FileExists(path) ? LoadFromPackage(name, path) : LoadFromClassName(name, path);
}

void TkmrPluginManager::LoadNativePlugins() {
  for (const auto& [name, file] : {std::pair("Log", "plgLog.bpl"), std::pair("BasicAuth", "plgBasicAuth.bpl")}) {
    if (!HasPlugin(name)) LoadPlugin(name, CurrentFolder() + file);
  }
}

IkmrPlugin& TkmrPluginManager::GetPluginList(std::string_view name) const {
  const auto* plugin = plugins_.TryGetValue(name);
  if (!plugin) throw EqbException(Fmt("Plugin [%s] não foi encontrado.", name));
  return **plugin;
}

void TkmrPluginManager::UnloadPlugin(std::string_view name) {
  plugins_.Items(name);  // throws for an unknown name
  plugins_.Remove(name);
}

void TkmrPluginManager::UnloadPlugins() {
  plugins_.Clear();
  UnloadPackages();
}

void TkmrPluginManager::UnloadPackages() {
  for (const TPackage& package : packages_) {
    for (const std::string& class_name : package.class_names) classes_.Remove(class_name);
  }
  packages_.clear();
}

TkmrPluginManager& PluginManager() {
  auto* manager = TkmrSingleton::Existing<TkmrPluginManager>();
  if (!manager) throw EqbException("PluginManager ainda não foi inicializado.");
  return *manager;
}

}  // namespace kmr::service
