#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace kmr::platform {

// One argument of Format. It only views a text, so it must not outlive it.
struct FormatArg {
  FormatArg(const char* value) : text(value) {}
  FormatArg(std::string_view value) : text(value) {}
  FormatArg(const std::string& value) : text(value) {}
  template <std::integral T>
  FormatArg(T value) : number(static_cast<std::int64_t>(value)), is_number(true) {}

  std::string_view text;
  std::int64_t number = 0;
  bool is_number = false;
};

// Fills `%[index:][-][width][.precision]s`, `…d` and `%%` in one pass: an inserted value is never scanned again.
// After an index, counting goes on from that argument. The precision is the least digits of a number and the most
// characters of a text. A surplus argument is ignored; a missing one, a text for `%d` or an unknown placeholder
// throws EConvertError.
std::string FormatList(std::string_view pattern, std::span<const FormatArg> args);

template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
  const std::initializer_list<FormatArg> list = {FormatArg(args)...};
  return FormatList(pattern, {list.begin(), list.size()});
}

}  // namespace kmr::platform
