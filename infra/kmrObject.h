#pragma once

#include <memory>
#include <string>
#include <typeinfo>

#include "platform/runtime/Exception.h"

namespace kmr {

KMR_EXCEPTION(EInvalidCast, platform::Exception);

// The root of the framework's classes. Its objects have identity, so they are neither copied nor moved.
class TObject {
 public:
  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  // The name of the most derived class, without namespaces.
  std::string ClassName() const;
};

[[noreturn]] void ThrowInvalidCast(const std::type_info& from, const std::type_info& to);

// The object as a T, which may be an interface. Throws EInvalidCast when it is not one.
template <class T, class From>
T& As(From& object) {
  if (auto* cast = dynamic_cast<T*>(&object)) return *cast;
  ThrowInvalidCast(typeid(object), typeid(T));
}

// The same, passing ownership on.
template <class T, class From>
std::unique_ptr<T> As(std::unique_ptr<From>&& object) {
  T& cast = As<T>(*object);
  static_cast<void>(object.release());
  return std::unique_ptr<T>(&cast);
}

}  // namespace kmr
