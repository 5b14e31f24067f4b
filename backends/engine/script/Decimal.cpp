/*
 * Does decimal arithmetic on one 128-bit integer that counts ten-billionths, so that 1,5 is held
 * as 15000000000. Results that could leave the range pass through Checked, which throws Fault.
 * Rounded, products and quotients drop digits through DivideRounding, while Parse and Truncated
 * simply cut them off.
 */
#include "backends/engine/script/Decimal.h"

#include <algorithm>
#include <cstdint>

#include "backends/engine/script/Fault.h"
#include "platform/runtime/Text.h"

namespace kmr::engine {
namespace {

// With the ten places this makes 38 digits, and 10^38 still fits in 128 signed bits, which end
// near 1.7 * 10^38.
constexpr std::size_t kWholeDigits = 28;

// True for an empty text too, which lets Parse take `5,` and `,5`.
bool AllDigits(std::string_view text) { return std::ranges::all_of(text, platform::IsDigit); }

// The number that `digits` write, which are no more than 19, so that most amounts take no 128-bit arithmetic.
std::uint64_t ShortNumber(std::string_view digits) {
  std::uint64_t number = 0;
  for (const char digit : digits) number = number * 10 + static_cast<std::uint64_t>(digit - '0');
  return number;
}

}  // namespace

Decimal Decimal::Checked(bool overflowed, Units units) {
  // This is 10^38 units, or 10^28 whole. The range is symmetric, so negating a checked value
  // cannot overflow.
  constexpr Units kLimit = kOne * kOne * kOne * 100'000'000;
  if (overflowed || units >= kLimit || units <= -kLimit) throw Fault("número grande demais");
  Decimal result;
  result.units_ = units;
  return result;
}

Decimal::Units Decimal::DivideRounding(Units dividend, Units divisor) {
  const Units quotient = dividend / divisor;
  const Units remainder = dividend - quotient * divisor;
  const Units below = remainder < 0 ? -remainder : remainder;
  // The distance to the next multiple is compared with the remainder, because doubling the
  // remainder could overflow. 25 / 10 leaves 5 on both sides and stays at the even 2; 35 / 10
  // moves from 3 to 4.
  const Units above = (divisor < 0 ? -divisor : divisor) - below;
  if (below < above || (below == above && quotient % 2 == 0)) return quotient;
  // The sign comes from the operands, since a quotient of 0 has none: -7 / 10 gives 0 and then -1.
  return quotient + ((dividend < 0) == (divisor < 0) ? 1 : -1);
}

std::optional<Decimal> Decimal::Parse(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  const std::string_view whole = text.substr(0, text.find_first_of(".,"));
  // A second separator stays in `places` and fails the digit test, so `1.234,5` is refused. The
  // min keeps substr in range when there is no separator.
  const std::string_view places = text.substr(std::min(whole.size() + 1, text.size()));
  if (whole.size() + places.size() == 0 || whole.size() > kWholeDigits || !AllDigits(whole) || !AllDigits(places))
    return std::nullopt;

  constexpr std::size_t kShortest = 19;
  Units units = 0;
  if (whole.size() <= kShortest) {
    units = ShortNumber(whole);
  } else {
    for (const char digit : whole) units = units * 10 + (digit - '0');
  }
  const std::string_view kept = places.substr(0, kPlaces);
  std::uint64_t fraction = ShortNumber(kept);
  // Scales the given places up to ten: in `1,5` the 5 becomes 5000000000.
  for (std::size_t place = kept.size(); place < kPlaces; ++place) fraction *= 10;
  units = units * kOne + fraction;
  return Checked(false, negative ? -units : units);
}

std::string Decimal::ToString() const {
  std::string text;
  // Writes at least eleven digits, so that one stands before the comma: 0,5 starts as 05000000000.
  for (Units rest = Abs().units_; rest > 0 || text.size() <= kPlaces; rest /= 10)
    text.insert(text.begin(), static_cast<char>('0' + rest % 10));
  text.insert(text.end() - kPlaces, ',');
  while (text.back() == '0') text.pop_back();
  if (text.back() == ',') text.pop_back();
  return units_ < 0 ? '-' + text : text;
}

std::int64_t Decimal::Truncated() const {
  const Units whole = units_ / kOne;
  if (whole > INT64_MAX || whole < INT64_MIN) throw Fault("número grande demais");
  return static_cast<std::int64_t>(whole);
}

Decimal Decimal::Rounded(std::int64_t places) const {
  // Bounds the step below at 10^28, which fits in Units. From ten places on the step is 1 and the
  // value stays as it is.
  if (places < -18) throw Fault("número de casas fora dos limites");
  Units step = 1;
  for (; places < kPlaces; ++places) step *= 10;
  return Checked(false, DivideRounding(units_, step) * step);
}

Decimal Decimal::operator+(Decimal other) const {
  Units sum = 0;
  // Two values below 10^38 can add up to more than 128 signed bits hold, so the limit alone would
  // not do.
  const bool overflowed = __builtin_add_overflow(units_, other.units_, &sum);
  return Checked(overflowed, sum);
}

Decimal Decimal::operator-(Decimal other) const {
  other.units_ = -other.units_;
  return *this + other;
}

Decimal Decimal::operator*(Decimal other) const {
  // Taken apart into whole numbers and fractions, so that no intermediate is larger than the result.
  const Units other_fraction = other.units_ % kOne;
  // 1,5 * 2,5 is summed from 1,5 * 2 = 3, 1 * 0,5 = 0,5 and 0,5 * 0,5 = 0,25; only the last part
  // can need rounding.
  Units by_whole = 0;
  const bool overflowed = __builtin_mul_overflow(units_, other.units_ / kOne, &by_whole);
  const Decimal exact = Checked(overflowed, by_whole) + Checked(false, units_ / kOne * other_fraction);
  return exact + Checked(false, DivideRounding(units_ % kOne * other_fraction, kOne));
}

Decimal Decimal::operator/(Decimal other) const {
  if (other.units_ == 0) throw Fault("divisão por zero");
  Units whole = 0;
  Units remainder = 0;
  // 10 / 4 gives 2 with 2 left over; the remainder, scaled by kOne before it is divided, adds the
  // 0,5.
  const bool overflowed = __builtin_mul_overflow(units_ / other.units_, kOne, &whole) ||
                          __builtin_mul_overflow(units_ % other.units_, kOne, &remainder);
  return Checked(overflowed, whole) + Checked(false, DivideRounding(remainder, other.units_));
}

}  // namespace kmr::engine
