/*
 * Gives scripts their date routines as a table of names, argument counts and functions, which
 * DateBuiltins hands out for lookup. Arguments are read as moments, turned into a TDateTime where
 * a platform routine needs one, and the result goes back as a moment, an integer or a text kept by
 * the call's budget.
 */
#include <algorithm>

#include "backends/engine/script/Builtins.h"
#include "backends/engine/script/Moments.h"

namespace kmr::engine {

using namespace platform;

namespace {

using Call = const Invocation&;

TDateTime DateTimeAt(Call call, std::size_t i) { return ToDateTime(call.MomentAt(i)); }

// The field is a template parameter, so that each one yields a plain function whose address fits
// `run`.
template <int DateTimeFields::*kField>
Value FieldOf(Call call) {
  return Integer{DecodeDateTime(DateTimeAt(call, 0)).*kField};
}

Value Encoded(Call call) {
  // Clamped before it is narrowed to int: a month of 4294967297 becomes 10000, where the cast
  // alone would make it 1.
  const auto field = [&](std::size_t i) { return static_cast<int>(std::clamp<Integer>(call.IntegerAt(i), 0, 10'000)); };
  return ToMoment(EncodeDate(field(0), field(1), field(2)));
}

// Sunday is 1; day 0 was a Saturday.
Value Weekday(Call call) { return (call.MomentAt(0).days.Truncated() % 7 + 13) % 7 + 1; }

constexpr Builtin kDates[] = {
    {"Now", 0, [](Call) -> Value { return ToMoment(Now()); }},
    {"Date", 0, [](Call) -> Value { return ToMoment(Today()); }},
    {"EncodeDate", 3, Encoded},
    {"YearOf", 1, FieldOf<&DateTimeFields::year>},
    {"MonthOf", 1, FieldOf<&DateTimeFields::month>},
    {"DayOf", 1, FieldOf<&DateTimeFields::day>},
    {"DayOfWeek", 1, Weekday},
    {"DaysBetween", 2,
     [](Call call) -> Value { return (call.MomentAt(0).days - call.MomentAt(1).days).Abs().Truncated(); }},
    {"StrToDate", 1, [](Call call) -> Value { return ToMoment(DateOf(DateTimeAt(call, 0))); }},
    {"StrToDateTime", 1, [](Call call) -> Value { return call.MomentAt(0); }},
    {"DateToStr", 1, [](Call call) -> Value { return call.budget.Keep(DateToStr(DateTimeAt(call, 0))); }},
    {"FormatDateTime", 2,
     [](Call call) -> Value { return call.budget.Keep(FormatDateTime(call.TextAt(0), DateTimeAt(call, 1))); }},
};

}  // namespace

std::span<const Builtin> DateBuiltins() { return kDates; }

}  // namespace kmr::engine
