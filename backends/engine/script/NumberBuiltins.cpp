/*
 * Supplies the scripts' numeric routines as a table that ties each name to its argument count and
 * a handler. Handlers take their operands from the Invocation and index them without checking,
 * because the parser has already refused a wrong count; texts they build are kept in the call's
 * budget.
 */
#include "backends/engine/script/Builtins.h"
#include "backends/engine/script/Operators.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"

namespace kmr::engine {

using namespace platform;

namespace {

using Call = const Invocation&;

// An integer stays an integer, -5 giving 5; other arguments give a decimal.
Value Absolute(Call call) {
  if (!call.arguments[0].If<Integer>()) return call.DecimalAt(0).Abs();
  return call.DecimalAt(0).Abs().Truncated();
}

template <Operator kBetter>
Value Best(Call call) {
  // On a tie the comparison is false and the second argument wins, with its own type.
  return call.arguments[Compare(kBetter, call.arguments[0], call.arguments[1], call.budget) ? 0 : 1];
}

template <Operator kOperator>
Value Step(Call call) {
  const Integer amount = call.arguments.size() > 1 ? call.IntegerAt(1) : 1;
  // The variable is changed in place: Inc(x, 3) on 4 stores 7. A sum that does not fit throws from
  // Apply.
  call.VariableAt(0) = Apply(kOperator, AsInteger(call.VariableAt(0)), amount, call.budget);
  return {};
}

// A second argument is the fallback.
template <class Number>
Value OrFallback(Call call, const std::optional<Number>& number) {
  if (number) return *number;
  if (call.arguments.size() > 1) return call.arguments[1];
  throw Fault(Quoted(call.TextAt(0)) + " não é um número");
}

Value ReadInteger(Call call) { return OrFallback(call, TryStrToInt64(call.TextAt(0))); }
Value ReadFloat(Call call) { return OrFallback(call, Decimal::Parse(TrimView(call.TextAt(0)))); }

Value Masked(Call call) {
  return call.budget.Keep(FormatFloat(call.TextAt(0), StrToFloat(call.DecimalAt(1).ToString())));
}

// RoundTo takes a power of ten, so its sign is turned for Rounded: -2 becomes 2 places. Odd tests
// for a remainder other than 0 because -3 % 2 is -1.
constexpr Builtin kNumbers[] = {
    {"Abs", 1, Absolute},
    {"Round", 1, [](Call call) -> Value { return call.DecimalAt(0).Rounded(0).Truncated(); }},
    {"RoundTo", 2,
     [](Call call) -> Value { return call.DecimalAt(0).Rounded((Decimal() - call.DecimalAt(1)).Truncated()); }},
    {"Trunc", 1, [](Call call) -> Value { return call.DecimalAt(0).Truncated(); }},
    {"Frac", 1, [](Call call) -> Value { return call.DecimalAt(0) - Decimal(call.DecimalAt(0).Truncated()); }},
    {"Min", 2, Best<Operator::kLess>},
    {"Max", 2, Best<Operator::kGreater>},
    {"Odd", 1, [](Call call) -> Value { return call.IntegerAt(0) % 2 != 0; }},
    {.name = "Inc", .arguments = 2, .run = Step<Operator::kAdd>, .optional = 1, .var_argument = 0},
    {.name = "Dec", .arguments = 2, .run = Step<Operator::kSubtract>, .optional = 1, .var_argument = 0},
    {"IntToStr", 1, [](Call call) -> Value { return call.budget.Keep(std::to_string(call.IntegerAt(0))); }},
    {"FloatToStr", 1, [](Call call) -> Value { return call.budget.Keep(call.DecimalAt(0).ToString()); }},
    {"FormatFloat", 2, Masked},
    {"StrToInt", 1, ReadInteger},
    {"StrToIntDef", 2, ReadInteger},
    {"StrToFloat", 1, ReadFloat},
    {"StrToFloatDef", 2, ReadFloat},
};

}  // namespace

std::span<const Builtin> NumberBuiltins() { return kNumbers; }

}  // namespace kmr::engine
