#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/xml/Xml.h"

namespace kmr::report {

// The attributes of one element of a template. Each can be taken once, so that what remains is a mistake of the
// author's. A bad value throws EReportError.
class Attributes {
 public:
  explicit Attributes(platform::XmlNode node) : element_(node.LocalName()), remaining_(node.Attributes()) {}

  std::optional<std::string> Text(std::string_view name);

  // From 0 to 5000, with a decimal point.
  double Number(std::string_view name, double fallback);

  // Written in millimetres; the fallback and the result are in points.
  double Length(std::string_view name, double fallback);

  // The position of the value among `choices`.
  std::optional<std::size_t> Choice(std::string_view name, std::initializer_list<std::string_view> choices);

  // "yes" or "no".
  bool Flag(std::string_view name, bool fallback);

  void RequireAllTaken() const;

  [[noreturn]] void Refuse(std::string_view name) const;

 private:
  std::string element_;
  std::vector<std::pair<std::string, std::string>> remaining_;
};

}  // namespace kmr::report
