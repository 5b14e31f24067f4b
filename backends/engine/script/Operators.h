#pragma once

#include <cstdint>

#include "backends/engine/script/Fault.h"
#include "backends/engine/script/Value.h"

namespace kmr::engine {

enum class Operator {
  kAdd,
  kSubtract,
  kMultiply,
  kDivide,
  kDiv,
  kMod,
  kAnd,
  kOr,
  kXor,
  kEqual,
  kUnequal,
  kLess,
  kLessOrEqual,
  kGreater,
  kGreaterOrEqual,
};

// Apply for operands other than two integers.
Value ApplyToValues(Operator op, const Value& left, const Value& right, Budget& budget);

// Throw the Fault of an integer operation, out of line, so that the operation itself stays small enough to inline.
[[noreturn, gnu::cold]] void ThrowDivisionByZero();
[[noreturn, gnu::cold]] void ThrowIntegerOverflow();

// Of two integers, for the operators that take them; throws Fault when the result does not fit, or on a division by 0.
[[gnu::always_inline]] inline Integer ApplyToIntegers(Operator op, Integer left, Integer right) {
  Integer result = 0;
  bool overflowed = false;
  switch (op) {
    case Operator::kAdd: overflowed = __builtin_add_overflow(left, right, &result); break;
    case Operator::kSubtract: overflowed = __builtin_sub_overflow(left, right, &result); break;
    case Operator::kMultiply: overflowed = __builtin_mul_overflow(left, right, &result); break;
    default:
      if (right == 0) ThrowDivisionByZero();
      overflowed = left == INT64_MIN && right == -1;
      if (!overflowed) result = op == Operator::kDiv ? left / right : left % right;
  }
  if (overflowed) ThrowIntegerOverflow();
  return result;
}

// Both throw Fault for operands that do not suit the operator. Inline for two integers, the operands of most of a
// script's operations: counters, positions and check digits.
[[gnu::always_inline]] inline Value Apply(Operator op, const Value& left, const Value& right, Budget& budget) {
  const Integer* first = left.If<Integer>();
  const Integer* second = right.If<Integer>();
  if (!first || !second) return ApplyToValues(op, left, right, budget);
  switch (op) {
    case Operator::kAdd:
    case Operator::kSubtract:
    case Operator::kMultiply:
    case Operator::kDiv:
    case Operator::kMod: return ApplyToIntegers(op, *first, *second);
    case Operator::kEqual: return *first == *second;
    case Operator::kUnequal: return *first != *second;
    case Operator::kLess: return *first < *second;
    case Operator::kLessOrEqual: return *first <= *second;
    case Operator::kGreater: return *first > *second;
    case Operator::kGreaterOrEqual: return *first >= *second;
    default: return ApplyToValues(op, left, right, budget);
  }
}

// For the six relational operators. A text that faces a number, a date or a Boolean is read as one. When it cannot
// be, it is unequal; and it has no order, which is an error unless the text is empty, as an absent field is.
bool Compare(Operator op, const Value& left, const Value& right, Budget& budget);

}  // namespace kmr::engine
