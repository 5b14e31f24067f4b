#pragma once

// Published properties: the part of an object's state that generic code lists, reads and writes by name, as text.
// A class publishes them in one table:
//
//   const TPropertyList& TPrinter::PublishedProperties() const {
//     static const TPropertyList kProperties = Inherit(TDevice::PublishedProperties(), {
//         Published("Copies", &TPrinter::Copies),
//         Published("Tray", &TPrinter::Tray, &TPrinter::SetTray),
//     });
//     return kProperties;
//   }

#include <concepts>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "infra/kmrObject.h"
#include "platform/runtime/Numbers.h"

namespace kmr {

KMR_EXCEPTION(EPropertyError, platform::Exception);

class TPersistent;

struct TPropertyInfo {
  std::string_view name;
  std::function<std::string(const TPersistent&)> read;
  std::function<void(TPersistent&, std::string_view)> write;  // throws EConvertError
};
using TPropertyList = std::vector<TPropertyInfo>;

// An object with published properties.
class TPersistent : public TObject {
 public:
  // The ancestors' first, then the class's own, each in declaration order.
  virtual const TPropertyList& PublishedProperties() const;

 protected:
  static TPropertyList Inherit(TPropertyList inherited, const TPropertyList& own);
};

// Access by name, which ignores case, to the properties of one object.
class TRTTIEnabler {
 public:
  explicit TRTTIEnabler(TPersistent& object) : RTTIObject(&object) {}

  TPersistent* RTTIObject;

  int propertyCount() const;
  std::string propertynames(int index) const;  // in capitals

  // Both throw EPropertyError for an unknown name, and SetValue for a text that is not of the property's kind.
  // An empty text gives an enumeration its first value and empties a set.
  std::string GetValue(std::string_view name) const;
  void SetValue(std::string_view name, std::string_view text) const;
};

// Copies each property of `source` onto that of the same name of `dest`. A failure leaves the earlier ones copied.
void CopyPublishedProperties(const TPersistent& source, TPersistent& dest);

// --- The rows of a table

// The names of an enumeration's values, in order. The array must outlive the table.
using TEnumNames = std::span<const std::string_view>;

namespace detail {

inline constexpr std::string_view kBooleanNames[] = {"False", "True"};

int EnumFromText(TEnumNames names, std::string_view text);
std::string SetToText(TEnumNames names, std::uint32_t members);
std::uint32_t SetFromText(TEnumNames names, std::string_view text);

template <class V>
std::string ToText(const V& value, TEnumNames names) {
  if constexpr (std::is_enum_v<V> || std::same_as<V, bool>) {
    return std::string(names[static_cast<std::size_t>(value)]);
  } else if constexpr (std::integral<V>) {
    return std::to_string(value);
  } else if constexpr (std::floating_point<V>) {
    return platform::FloatToStr(value);
  } else {
    return value;
  }
}

template <class V>
V FromText(std::string_view text, TEnumNames names) {
  if constexpr (std::is_enum_v<V> || std::same_as<V, bool>) {
    return static_cast<V>(EnumFromText(names, text));
  } else if constexpr (std::same_as<V, int>) {
    return platform::StrToInt(text);
  } else if constexpr (std::same_as<V, std::int64_t>) {
    return platform::StrToInt64(text);
  } else if constexpr (std::floating_point<V>) {
    return platform::StrToFloat(text);
  } else {
    return V(text);
  }
}

}  // namespace detail

// A data member: a text, a number, a Boolean or, with its names, an enumeration.
template <class Class, class V>
TPropertyInfo Published(std::string_view name, V Class::*member, TEnumNames names = detail::kBooleanNames) {
  return {name, [=](const TPersistent& self) { return detail::ToText(static_cast<const Class&>(self).*member, names); },
          [=](TPersistent& self, std::string_view text) {
            static_cast<Class&>(self).*member = detail::FromText<V>(text, names);
          }};
}

// The same through a getter and a setter.
template <class Class, class Result, class Argument>
TPropertyInfo Published(std::string_view name, Result (Class::*get)() const, void (Class::*set)(Argument),
                        TEnumNames names = detail::kBooleanNames) {
  return {name,
          [=](const TPersistent& self) { return detail::ToText((static_cast<const Class&>(self).*get)(), names); },
          [=](TPersistent& self, std::string_view text) {
            (static_cast<Class&>(self).*set)(detail::FromText<std::remove_cvref_t<Result>>(text, names));
          }};
}

// A set, held as one bit for each name and written "[First,Third]".
template <class Class>
TPropertyInfo PublishedSet(std::string_view name, std::uint32_t Class::*member, TEnumNames names) {
  return {name,
          [=](const TPersistent& self) { return detail::SetToText(names, static_cast<const Class&>(self).*member); },
          [=](TPersistent& self, std::string_view text) {
            static_cast<Class&>(self).*member = detail::SetFromText(names, text);
          }};
}

}  // namespace kmr
