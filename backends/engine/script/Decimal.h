#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kmr::engine {

// The scripts' float: a decimal with ten places, as many as any field of a note has, and 28 whole digits. Sums are
// exact; products and quotients round half to even. Overflow and division by zero throw Fault.
class Decimal {
 public:
  static constexpr int kPlaces = 10;

  constexpr Decimal() = default;
  constexpr explicit Decimal(std::int64_t whole) : units_(whole * kOne) {}

  // An optional sign and digits, with at most one point or comma. Places beyond the tenth are dropped.
  static std::optional<Decimal> Parse(std::string_view text);

  // With a decimal comma and no trailing zeros.
  std::string ToString() const;

  std::int64_t Truncated() const;
  // To `places` places, half to even; -1 rounds to tens.
  Decimal Rounded(std::int64_t places) const;
  Decimal Abs() const { return units_ < 0 ? Decimal() - *this : *this; }

  Decimal operator+(Decimal other) const;
  Decimal operator-(Decimal other) const;
  Decimal operator*(Decimal other) const;
  Decimal operator/(Decimal other) const;
  // NOLINTNEXTLINE(modernize-use-nullptr): the 0 is that of an ordering
  auto operator<=>(const Decimal&) const = default;

 private:
  __extension__ using Units = __int128;
  static constexpr Units kOne = 10'000'000'000;

  static Decimal Checked(bool overflowed, Units units);
  static Units DivideRounding(Units dividend, Units divisor);

  Units units_ = 0;
};

}  // namespace kmr::engine
