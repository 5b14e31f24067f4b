#pragma once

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

// Both throw Fault for operands that do not suit the operator.
Value Apply(Operator op, const Value& left, const Value& right, Budget& budget);

// For the six relational operators. A text that faces a number, a date or a Boolean is read as one. When it cannot
// be, it is unequal; and it has no order, which is an error unless the text is empty, as an absent field is.
bool Compare(Operator op, const Value& left, const Value& right, Budget& budget);

}  // namespace kmr::engine
