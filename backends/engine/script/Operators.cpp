/*
 * Carries out the operations that the inline Apply does not settle itself. ApplyToValues sends
 * arithmetic and comparisons to their own functions and converts the operands of the rest. Where
 * types are mixed, the order of the type tests decides what an operator means.
 */
#include "backends/engine/script/Operators.h"

#include "backends/engine/script/Moments.h"
#include "platform/runtime/Text.h"

namespace kmr::engine {
namespace {

// The left operand's type leads: a text + 5 joins texts, a date + 5 is a date five days later, and
// a date less a date is a number of days. Two integers stay integers, with their overflow check.
Value Arithmetic(Operator op, const Value& left, const Value& right, Budget& budget) {
  const Integer* first = left.If<Integer>();
  const Integer* second = right.If<Integer>();
  if (first && second) return ApplyToIntegers(op, *first, *second);
  if (op == Operator::kMultiply) return AsDecimal(left) * AsDecimal(right);
  const bool adding = op == Operator::kAdd;
  if (adding && left.If<Text>()) return budget.Keep(AsText(left), AsText(right));
  const Moment* moment = left.If<Moment>();
  if (moment && !adding && right.If<Moment>()) return moment->days - AsMoment(right).days;

  const Decimal start = moment ? moment->days : AsDecimal(left);
  const Decimal result = adding ? start + AsDecimal(right) : start - AsDecimal(right);
  return moment ? Value(Moment{result}) : Value(result);
}

std::optional<Value> ReadLike(Text text, const Value& model) {
  text = platform::TrimView(text);
  if (model.If<Moment>()) return ParseMoment(text);
  if (!model.If<bool>()) return Decimal::Parse(text);
  if (platform::SameText(text, "true")) return true;
  if (platform::SameText(text, "false")) return false;
  return std::nullopt;
}

// Two texts compare character by character, so "10" comes before "9"; against the number 9, "10"
// is read as a number and comes after. What was read is no text, so the recursion ends there.
std::partial_ordering Order(const Value& left, const Value& right, Budget& budget) {
  const Integer* first = left.If<Integer>();
  const Integer* second = right.If<Integer>();
  if (first && second) return *first <=> *second;
  if (const Text* text = left.If<Text>()) {
    budget.SpendOn(*text);
    if (const Text* other = right.If<Text>()) return *text <=> *other;
    const std::optional<Value> read = ReadLike(*text, right);
    return read ? Order(*read, right, budget) : std::partial_ordering::unordered;
  }
  // NOLINTNEXTLINE(modernize-use-nullptr): the 0 reverses an ordering
  if (right.If<Text>()) return 0 <=> Order(right, left, budget);
  if (left.If<bool>()) return AsBoolean(left) <=> AsBoolean(right);
  if (left.If<Moment>()) return AsMoment(left).days <=> AsMoment(right).days;
  return AsDecimal(left) <=> AsDecimal(right);
}

}  // namespace

void ThrowDivisionByZero() { throw Fault("divisão por zero"); }
void ThrowIntegerOverflow() { throw Fault("número grande demais"); }

bool Compare(Operator op, const Value& left, const Value& right, Budget& budget) {
  const std::partial_ordering order = Order(left, right, budget);
  // Equality is answered before the unordered case can throw: "abc" = 5 is false and "abc" <> 5 is
  // true.
  if (op == Operator::kEqual || op == Operator::kUnequal) return std::is_eq(order) == (op == Operator::kEqual);
  if (order == std::partial_ordering::unordered) {
    const Text text = AsText(left.If<Text>() ? left : right);
    // An empty text goes on to the switch, where an unordered result makes all four tests false.
    if (!text.empty()) throw Fault(Quoted(text) + " não pode ser lido como o outro lado da comparação");
  }
  switch (op) {
    case Operator::kLess: return std::is_lt(order);
    case Operator::kLessOrEqual: return std::is_lteq(order);
    case Operator::kGreater: return std::is_gt(order);
    default: return std::is_gteq(order);
  }
}

Value ApplyToValues(Operator op, const Value& left, const Value& right, Budget& budget) {
  switch (op) {
    case Operator::kAdd:
    case Operator::kSubtract:
    case Operator::kMultiply: return Arithmetic(op, left, right, budget);
    // Two integers also come here: 7 / 2 is 3.5, while 7 div 2 is 3.
    case Operator::kDivide: return AsDecimal(left) / AsDecimal(right);
    case Operator::kDiv:
    case Operator::kMod: return ApplyToIntegers(op, AsInteger(left), AsInteger(right));
    case Operator::kAnd: return AsBoolean(left) && AsBoolean(right);
    case Operator::kOr: return AsBoolean(left) || AsBoolean(right);
    case Operator::kXor: return AsBoolean(left) != AsBoolean(right);
    default: return Compare(op, left, right, budget);
  }
}

}  // namespace kmr::engine
