#pragma once

// The values that cross an automation interface, and their forms on either side of it.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/com/Abi.h"

namespace kmr::platform::com {

using Value = std::variant<std::monostate, std::string, std::int32_t, bool>;

// In the order of Value's alternatives.
enum class Type { kNone, kString, kInteger, kBoolean };

// The caller frees the result. Throws std::bad_alloc.
BSTR NewBstr(std::string_view text);
std::string TextOf(BSTR text);

// The argument as a value of that type, converted as a script would expect: 5 and "5", true and -1. A byte array is a
// file's content, whose text is read as every door reads a file (DecodeDocument). Nothing when it cannot be.
std::optional<Value> FromVariant(const VARIANT& argument, Type type);

// The caller frees a string in the result.
VARIANT ToVariant(const Value& value);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
std::string GuidToString(const GUID& guid);

// How a C++ type travels: `Stored` is its alternative of Value, and `Wire` its form in a direct call. This one serves
// integers and enumerations.
template <class T>
struct Marshal {
  using Stored = std::int32_t;
  using Wire = std::int32_t;
  static constexpr Type kType = Type::kInteger;
  static Stored In(Wire value) { return value; }
  static Wire Out(Stored value) { return value; }
};

template <>
struct Marshal<bool> {
  using Stored = bool;
  using Wire = VARIANT_BOOL;
  static constexpr Type kType = Type::kBoolean;
  static Stored In(Wire value) { return value != VARIANT_FALSE; }
  static Wire Out(Stored value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }
};

template <>
struct Marshal<std::string> {
  using Stored = std::string;
  using Wire = BSTR;
  static constexpr Type kType = Type::kString;
  static Stored In(Wire value) { return TextOf(value); }
  static Wire Out(const Stored& value) { return NewBstr(value); }
};

template <>
struct Marshal<std::string_view> : Marshal<std::string> {};

}  // namespace kmr::platform::com
