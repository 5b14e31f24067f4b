/*
 * Converts between floating-point days and the scripts' decimal days by way of whole milliseconds,
 * and reads text as a date, trying the ISO form before the regional one.
 */
#include "backends/engine/script/Moments.h"

#include <cmath>

namespace kmr::engine {
namespace {

constexpr Integer kMillisecondsPerDay = platform::kSecondsPerDay * 1000;

}  // namespace

Moment ToMoment(platform::TDateTime value) {
  // Rounding first drops the double's noise below a millisecond.
  return {Decimal(std::llround(value * kMillisecondsPerDay)) / Decimal(kMillisecondsPerDay)};
}

platform::TDateTime ToDateTime(Moment moment) {
  return static_cast<double>((moment.days * Decimal(kMillisecondsPerDay)).Rounded(0).Truncated()) / kMillisecondsPerDay;
}

std::optional<Moment> ParseMoment(Text text) {
  if (const auto iso = platform::TryParseIsoDateTime(text)) return ToMoment(iso->wall_clock);
  if (const auto regional = platform::TryStrToDateTime(text)) return ToMoment(*regional);
  return std::nullopt;
}

}  // namespace kmr::engine
