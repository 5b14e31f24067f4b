/*
 * Renders a type library as JSON: its names and identifiers, the members of its two interfaces and
 * its enumerations. Describe assembles the document and hands each member to DescribeMember, which
 * runs property getters on the target it is given to learn their defaults. Nothing is kept between
 * calls.
 */
#include "platform/com/TypeLibrary.h"

#include "platform/runtime/Json.h"
#include "platform/runtime/Text.h"

namespace kmr::platform::com {
namespace {

std::string_view NameOf(Type type) {
  // Indexed by the number of the Type, so the order must follow that enum: kInteger is 2 and gives
  // "int32_t".
  constexpr std::string_view kNames[] = {"void", "BSTR", "int32_t", "VARIANT_BOOL"};
  return kNames[static_cast<int>(type)];
}

Json ToJson(const Value& value) {
  if (const auto* number = std::get_if<std::int32_t>(&value)) return Json::Number(*number);
  if (const auto* flag = std::get_if<bool>(&value)) return Json::Boolean(*flag);
  // What is left must be text; an empty value makes std::get throw.
  return Json::String(std::get<std::string>(value));
}

Json DescribeName(const TypeName& type) {
  return Json::Object().Add("name", type.name).Add("guid", GuidToString(type.id)).Add("help", type.help);
}

Json DescribeMember(const Member& member, void* fresh_target) {
  Json result = Json::Object().Add("dispid", Json::Number(member.id)).Add("name", member.name);
  // Events may come without operations, and are then described by identifier and name alone.
  if (member.operations.empty()) return result;

  // The first operation speaks for the member, so a property needs its getter listed first to show
  // a default.
  const Operation& first = member.operations.front();
  result.Add("type", member.enumeration.empty() ? NameOf(first.result) : member.enumeration);
  if (first.kind == DISPATCH_PROPERTYGET) return result.Add("default", ToJson(first.call(fresh_target, {})));

  Json parameters = Json::Object();
  // at() throws when there are fewer names than parameters, instead of reading past the end.
  for (std::size_t i = 0; i < first.parameters.size(); ++i)
    parameters.Add(member.parameter_names.at(i), NameOf(first.parameters[i]));
  return result.Add("parameters", std::move(parameters));
}

Json DescribeInterface(const TypeName& type, const std::vector<Member>& members, void* fresh_target) {
  Json list = Json::Array();
  for (const Member& member : members) list.Add(DescribeMember(member, fresh_target));
  return DescribeName(type).Add("members", std::move(list));
}

}  // namespace

std::string TypeLibrary::ProgId() const { return Concat(library.name, ".", coclass.name); }

std::string TypeLibrary::Describe(void* fresh_target) const {
  Json types = Json::Object();
  for (const Enumeration& enumeration : enumerations) {
    Json values = Json::Object();
    for (const auto& [name, value] : enumeration.members) values.Add(name, Json::Number(value));
    types.Add(enumeration.name, std::move(values));
  }
  return DescribeName(library)
      .Add("version", version)
      .Add("class", DescribeName(coclass))
      .Add("interface", DescribeInterface(dual, members, fresh_target))
      .Add("events", DescribeInterface(source, events, fresh_target))
      .Add("enumerations", std::move(types))
      .Dump();
}

}  // namespace kmr::platform::com
