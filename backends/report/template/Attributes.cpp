/*
 * Reads the attributes of a template element by taking them out of a list. Text removes the
 * attribute it finds, and the typed readers all go through it, so a second read of the same name
 * gives the fallback. RequireAllTaken belongs after the last read, when anything left over is an
 * unknown name.
 */
#include "backends/report/template/Attributes.h"

#include <algorithm>

#include "backends/report/Drawing.h"
#include "backends/report/Renderer.h"
#include "platform/runtime/Numbers.h"

namespace kmr::report {

using namespace platform;

// Length reads through Number, so there the limit applies to millimetres, before the conversion.
constexpr double kLargestNumber = 5000;

std::optional<std::string> Attributes::Text(std::string_view name) {
  const auto found = std::ranges::find_if(remaining_, [&](const auto& attribute) { return attribute.first == name; });
  if (found == remaining_.end()) return std::nullopt;
  std::string value = std::move(found->second);
  remaining_.erase(found);
  return value;
}

double Attributes::Number(std::string_view name, double fallback) {
  const std::optional<std::string> text = Text(name);
  if (!text) return fallback;
  // Text that is not a number becomes -1 and is refused together with the negative values.
  const double number = TryStrToFloat(*text, '.').value_or(-1);
  if (number < 0 || number > kLargestNumber) Refuse(name);
  return number;
}

double Attributes::Length(std::string_view name, double fallback) {
  // The fallback is turned into millimetres first because the product converts it back to points.
  return Number(name, fallback / kMillimetre) * kMillimetre;
}

std::optional<std::size_t> Attributes::Choice(std::string_view name, std::initializer_list<std::string_view> choices) {
  const std::optional<std::string> text = Text(name);
  if (!text) return std::nullopt;
  const auto* found = std::ranges::find(choices, *text);
  if (found == choices.end()) Refuse(name);
  return static_cast<std::size_t>(found - choices.begin());
}

bool Attributes::Flag(std::string_view name, bool fallback) {
  // The order matters: "yes" is at position 1.
  const std::optional<std::size_t> choice = Choice(name, {"no", "yes"});
  return choice ? *choice == 1 : fallback;
}

void Attributes::RequireAllTaken() const {
  if (remaining_.empty()) return;
  throw EReportError(Fmt("atributo \"%s\" desconhecido em <%s>", remaining_.front().first, element_));
}

void Attributes::Refuse(std::string_view name) const {
  throw EReportError(Fmt("valor inválido no atributo \"%s\" de <%s>", name, element_));
}

}  // namespace kmr::report
