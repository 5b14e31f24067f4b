#pragma once

#include <string_view>

namespace kmr::platform {

// The sum of digits and capitals, each worth its code less that of "0", modulo 11. Weights run from the right, from 2
// to `top_weight`, and start over.
constexpr int Remainder11(std::string_view text, int top_weight) {
  int remainder = 0;
  int weight = 2;
  for (auto c = text.rbegin(); c != text.rend(); ++c) {
    remainder = (remainder + (*c - '0') * weight) % 11;
    weight = weight < top_weight ? weight + 1 : 2;
  }
  return remainder;
}

// The check digit of access keys, CPFs and CNPJs.
constexpr int CheckDigit11(std::string_view text, int top_weight) {
  const int remainder = Remainder11(text, top_weight);
  return remainder < 2 ? 0 : 11 - remainder;
}

}  // namespace kmr::platform
