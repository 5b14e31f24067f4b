#include "infra/kmrObject.h"

#include <cxxabi.h>

#include <cstdlib>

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

std::string TObject::ClassName() const { return UnqualifiedName(typeid(*this)); }

void ThrowInvalidCast(const std::type_info& from, const std::type_info& to) {
  throw EInvalidCast(
      platform::Fmt("Conversão de classe inválida: %s não é %s", UnqualifiedName(from), UnqualifiedName(to)));
}

}  // namespace kmr
