#pragma once

// Exposes an ordinary C++ class as a dual interface. Each row of a table binds one member, and from the table come the
// function table, the calls by name and the type description:
//
//   Property<&Control::Login>(202, "Login"),
//   Property<&Control::Servidor, &Control::SetServidor>(203, "Servidor"),
//   Method<&Control::LoadConfig>(205, "LoadConfig", {"aConfiINI"}),

#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/com/Value.h"

namespace kmr::platform::com {

using Slot = void (*)();

// One function of the interface: a method, or the reading or the writing of a property.
struct Operation {
  int kind;  // DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT
  std::vector<Type> parameters;
  Type result;
  Value (*call)(void* target, std::span<const Value> arguments);  // the arguments have the types above
  Slot slot;                                                      // the same call as the function table holds it
};

struct Member {
  DISPID id;
  std::string_view name;
  std::vector<Operation> operations;  // in the order of their slots
  std::vector<std::string_view> parameter_names;
  std::string_view enumeration;  // the type of a property that is no plain integer
};

namespace detail {

// Runs `call` on the C++ object behind a dual interface, as SafeCall does.
HRESULT CallTarget(void* self, const std::function<void(void* target)>& call) noexcept;

template <auto kFunction, class Class, class Result, class... Args>
struct Binding {
  static Value Call(void* target, std::span<const Value> arguments) {
    return [&]<std::size_t... kIndex>(std::index_sequence<kIndex...>) {
      return Apply(*static_cast<Class*>(target),
                   static_cast<Args>(std::get<typename Marshal<Args>::Stored>(arguments[kIndex]))...);
    }
    (std::index_sequence_for<Args...>());
  }

  static Value Apply(Class& target, Args... arguments) {
    if constexpr (std::is_void_v<Result>) {
      std::invoke(kFunction, target, arguments...);
      return {};
    } else {
      return static_cast<typename Marshal<Result>::Stored>(std::invoke(kFunction, target, arguments...));
    }
  }

  static Value CallWithWire(void* target, typename Marshal<Args>::Wire... arguments) {
    return Apply(*static_cast<Class*>(target), static_cast<Args>(Marshal<Args>::In(arguments))...);
  }

  static HRESULT Procedure(void* self, typename Marshal<Args>::Wire... arguments) {
    return CallTarget(self, [&](void* target) { CallWithWire(target, arguments...); });
  }

  static HRESULT Function(void* self, typename Marshal<Args>::Wire... arguments,
                          typename Marshal<Result>::Wire* result) {
    if (!result) return E_POINTER;
    *result = {};
    return CallTarget(self, [&](void* target) {
      *result = Marshal<Result>::Out(std::get<typename Marshal<Result>::Stored>(CallWithWire(target, arguments...)));
    });
  }

  static Operation As(int kind) {
    if constexpr (std::is_void_v<Result>) {
      return {kind, {Marshal<Args>::kType...}, Type::kNone, Call, reinterpret_cast<Slot>(Procedure)};
    } else {
      return {kind, {Marshal<Args>::kType...}, Marshal<Result>::kType, Call, reinterpret_cast<Slot>(Function)};
    }
  }
};

// The Binding of a member function, whose pointer is passed only for its type.
template <auto kFunction, class Class, class Result, class... Args>
Binding<kFunction, Class, std::decay_t<Result>, Args...> BindingOf(Result (Class::*)(Args...));
template <auto kFunction, class Class, class Result, class... Args>
Binding<kFunction, Class, std::decay_t<Result>, Args...> BindingOf(Result (Class::*)(Args...) const);

template <auto kFunction>
Operation Bind(int kind) {
  return decltype(BindingOf<kFunction>(kFunction))::As(kind);
}

template <auto kField, class Class, class T>
void Assign(Class& target, T value) {
  target.*kField = std::move(value);
}

template <auto kField, class Class, class T>
std::vector<Operation> BindField(T Class::*) {
  return {Binding<kField, Class, T>::As(DISPATCH_PROPERTYGET),
          Binding<Assign<kField, Class, T>, Class, void, T>::As(DISPATCH_PROPERTYPUT)};
}

}  // namespace detail

// A property that is a data member.
template <auto kField>
Member Property(DISPID id, std::string_view name, std::string_view enumeration = {}) {
  return {.id = id, .name = name, .operations = detail::BindField<kField>(kField), .enumeration = enumeration};
}

template <auto kGetter, auto kSetter>
Member Property(DISPID id, std::string_view name, std::string_view enumeration = {}) {
  return {.id = id,
          .name = name,
          .operations = {detail::Bind<kGetter>(DISPATCH_PROPERTYGET), detail::Bind<kSetter>(DISPATCH_PROPERTYPUT)},
          .enumeration = enumeration};
}

template <auto kFunction>
Member Method(DISPID id, std::string_view name, std::initializer_list<std::string_view> parameter_names = {}) {
  return {.id = id,
          .name = name,
          .operations = {detail::Bind<kFunction>(DISPATCH_METHOD)},
          .parameter_names = parameter_names};
}

}  // namespace kmr::platform::com
