#include "infra/kmrObject.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeindex>
#include <unordered_map>

namespace kmr {
namespace {

std::string UnqualifiedName(const std::type_info& type) {
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, nullptr), &std::free);
  std::string_view name = demangled ? demangled.get() : type.name();
  name = name.substr(0, name.find('<'));
  return std::string(name.substr(name.rfind(':') + 1));
}

}  // namespace

// Workers name their class at each run, and demangling costs more than the rest of a log line that is dropped.
std::string TObject::ClassName() const {
  thread_local std::unordered_map<std::type_index, std::string> names;
  const std::type_index type(typeid(*this));
  const auto known = names.find(type);
  return known != names.end() ? known->second : names.emplace(type, UnqualifiedName(typeid(*this))).first->second;
}

void ThrowInvalidCast(const std::type_info& from, const std::type_info& to) {
  throw EInvalidCast(
      platform::Fmt("Conversão de classe inválida: %s não é %s", UnqualifiedName(from), UnqualifiedName(to)));
}

}  // namespace kmr
