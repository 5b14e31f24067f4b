/*
 * Finds an object's published properties by name and moves their values as text. Each access scans
 * the table that the object itself returns, and the entry found there reads or writes the member,
 * coming back to the detail functions below for enumerations, Booleans and sets. A text that does
 * not convert starts as EConvertError and leaves SetValue as EPropertyError, with the property's
 * name added.
 */
#include "infra/QuickRTTI.h"

#include "infra/kmrBoxDictionary.h"
#include "platform/runtime/Text.h"

namespace kmr {

using namespace platform;

namespace {

constexpr int kLongestName = 255;

const TPropertyInfo& FindProperty(const TPersistent& object, std::string_view name) {
  const std::string wanted = LeftStr(name, kLongestName);
  for (const TPropertyInfo& property : object.PublishedProperties()) {
    // The first match wins. Inherit puts the ancestors' entries in front, so a name that a class
    // publishes a second time still resolves to the ancestor's entry.
    if (SameText(property.name, wanted)) return property;
  }
  throw EPropertyError(Fmt("A propriedade %s não existe em %s", wanted, object.ClassName()));
}

}  // namespace

const TPropertyList& TPersistent::PublishedProperties() const {
  static const TPropertyList kNone;
  return kNone;
}

TPropertyList TPersistent::Inherit(TPropertyList inherited, const TPropertyList& own) {
  inherited.insert(inherited.end(), own.begin(), own.end());
  return inherited;
}

int TRTTIEnabler::propertyCount() const { return static_cast<int>(RTTIObject->PublishedProperties().size()); }

std::string TRTTIEnabler::propertynames(int index) const {
  const TPropertyList& properties = RTTIObject->PublishedProperties();
  return UpperCase(properties[CheckedIndex(index, properties.size())].name);
}

std::string TRTTIEnabler::GetValue(std::string_view name) const {
  return FindProperty(*RTTIObject, name).read(*RTTIObject);
}

void TRTTIEnabler::SetValue(std::string_view name, std::string_view text) const {
  const TPropertyInfo& property = FindProperty(*RTTIObject, name);
  try {
    property.write(*RTTIObject, text);
  } catch (const EConvertError& error) {
    throw EPropertyError(Fmt("Valor inválido para a propriedade %s: %s", property.name, error.Message()));
  }
}

void CopyPublishedProperties(const TPersistent& source, TPersistent& dest) {
  const TRTTIEnabler target(dest);
  // The source's table drives the copy: `dest` must publish each of these names, or SetValue
  // throws, while properties that only `dest` has keep their values.
  for (const TPropertyInfo& property : source.PublishedProperties()) {
    target.SetValue(property.name, property.read(source));
  }
}

namespace detail {

int EnumFromText(TEnumNames names, std::string_view text) {
  if (text.empty()) return 0;
  for (std::size_t value = 0; value < names.size(); ++value) {
    if (SameText(names[value], text)) return static_cast<int>(value);
  }
  throw EConvertError(Fmt("'%s' não é um de %s", Excerpt(text), Join(names, ", ")));
}

std::string SetToText(TEnumNames names, std::uint32_t members) {
  std::vector<std::string_view> present;
  for (std::size_t bit = 0; bit < names.size(); ++bit) {
    // Bit n stands for names[n]: with three names, members 5 (binary 101) gives the first and the
    // third. Bits past the last name are dropped, and the 32-bit mask limits a table to 32 names.
    if (members & (1U << bit)) present.push_back(names[bit]);
  }
  return Concat("[", Join(present, ","), "]");
}

std::uint32_t SetFromText(TEnumNames names, std::string_view text) {
  const std::string list = RemoveChars(text, "[] ");
  std::uint32_t members = 0;
  for (const std::string_view name : Split(list, ",")) {
    // Empty pieces are skipped because EnumFromText turns an empty text into value 0, so "[]"
    // would otherwise set the first member. A repeated name sets the same bit again.
    if (!name.empty()) members |= 1U << EnumFromText(names, name);
  }
  return members;
}

}  // namespace detail
}  // namespace kmr
