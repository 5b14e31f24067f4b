#include "platform/runtime/Format.h"

#include <optional>

#include "platform/runtime/Exception.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

constexpr std::size_t kMostDigits = 4;

struct Placeholder {
  std::optional<std::size_t> index;
  bool left_aligned = false;
  std::optional<std::size_t> width;
  std::optional<std::size_t> precision;
  char kind = 0;
};

bool Take(std::string_view& rest, char expected) {
  if (!rest.starts_with(expected)) return false;
  rest.remove_prefix(1);
  return true;
}

std::optional<std::size_t> TakeNumber(std::string_view& rest) {
  std::optional<std::size_t> number;
  for (std::size_t digits = 0; digits < kMostDigits && !rest.empty() && IsDigit(rest.front()); ++digits) {
    number = number.value_or(0) * 10 + (rest.front() - '0');
    rest.remove_prefix(1);
  }
  return number;
}

Placeholder TakePlaceholder(std::string_view& rest) {
  Placeholder placeholder;
  placeholder.width = TakeNumber(rest);
  if (Take(rest, ':')) placeholder.index = std::exchange(placeholder.width, std::nullopt).value_or(0);
  if (!placeholder.width) {
    placeholder.left_aligned = Take(rest, '-');
    placeholder.width = TakeNumber(rest);
  }
  if (Take(rest, '.')) placeholder.precision = TakeNumber(rest).value_or(0);
  if (!rest.empty()) {
    placeholder.kind = LowerCase(rest.front());
    rest.remove_prefix(1);
  }
  return placeholder;
}

std::string NumberText(std::int64_t number, std::size_t least_digits) {
  const std::string text = std::to_string(number);
  return number < 0 ? "-" + PadLeft(text.substr(1), least_digits, '0') : PadLeft(text, least_digits, '0');
}

void AppendValue(std::string& out, const Placeholder& placeholder, const FormatArg& arg) {
  if (!arg.is_number && !placeholder.width && !placeholder.precision) {
    out += arg.text;
    return;
  }
  const std::string value = arg.is_number           ? NumberText(arg.number, placeholder.precision.value_or(0))
                            : placeholder.precision ? LeftStr(arg.text, *placeholder.precision)
                                                    : std::string(arg.text);
  const std::size_t width = placeholder.width.value_or(0);
  out += placeholder.left_aligned ? PadRight(value, width) : PadLeft(value, width);
}

[[noreturn]] void Fail(std::string_view why, std::string_view pattern) {
  throw EConvertError(Concat(why, " no formato '", LeftStr(pattern, 40), "'"));
}

}  // namespace

std::string FormatList(std::string_view pattern, std::span<const FormatArg> args) {
  // Room for each text once, so that a large one is not copied again when the pattern's end is added.
  std::size_t room = pattern.size();
  for (const FormatArg& arg : args) room += arg.text.size();
  std::string out;
  out.reserve(room);
  std::size_t next = 0;
  std::string_view rest = pattern;
  for (std::size_t percent = rest.find('%'); percent != kNotFound; percent = rest.find('%')) {
    out += rest.substr(0, percent);
    rest.remove_prefix(percent + 1);
    if (Take(rest, '%')) {
      out += '%';
      continue;
    }
    const Placeholder placeholder = TakePlaceholder(rest);
    if (placeholder.kind != 's' && placeholder.kind != 'd') Fail("Marcador inválido", pattern);
    next = placeholder.index.value_or(next);
    if (next >= args.size()) Fail("Falta um argumento", pattern);
    const FormatArg& arg = args[next++];
    if (placeholder.kind == 'd' && !arg.is_number) Fail("Argumento incompatível", pattern);
    AppendValue(out, placeholder, arg);
  }
  out += rest;
  return out;
}

}  // namespace kmr::platform
