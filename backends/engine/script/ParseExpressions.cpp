/*
 * Turns tokens into expression nodes by recursive descent. ParseExpression handles the binary
 * operators by level and at the tightest reaches ParseFactor, which handles prefixes, literals and
 * parentheses and passes names to ParseDesignator; that resolves the name, then its indexes and
 * methods. Operations on constants are computed while parsing. A node whose variable_type is null
 * cannot be assigned to, and the checks on var arguments rest on that.
 */
#include <algorithm>

#include "backends/engine/script/Builtins.h"
#include "backends/engine/script/Moments.h"
#include "backends/engine/script/Nesting.h"
#include "backends/engine/script/Parser.h"

namespace kmr::engine {
namespace {

// Ordered from loosest to tightest, since ParseExpression goes from one level to the next by
// adding 1.
enum Level { kRelational, kAdditive, kMultiplicative, kFactor };

struct Infix {
  std::string_view symbol;
  Level level;
  Operator op;
};

// "and" binds like "*" and "or" like "+", tighter than comparisons: a = 1 and b = 2 groups as (a =
// (1 and b)) = 2, so scripts need parentheses around each comparison.
constexpr Infix kInfixes[] = {
    {"=", kRelational, Operator::kEqual},
    {"<>", kRelational, Operator::kUnequal},
    {"<", kRelational, Operator::kLess},
    {"<=", kRelational, Operator::kLessOrEqual},
    {">", kRelational, Operator::kGreater},
    {">=", kRelational, Operator::kGreaterOrEqual},
    {"+", kAdditive, Operator::kAdd},
    {"-", kAdditive, Operator::kSubtract},
    {"or", kAdditive, Operator::kOr},
    {"xor", kAdditive, Operator::kXor},
    {"*", kMultiplicative, Operator::kMultiply},
    {"/", kMultiplicative, Operator::kDivide},
    {"div", kMultiplicative, Operator::kDiv},
    {"mod", kMultiplicative, Operator::kMod},
    {"and", kMultiplicative, Operator::kAnd},
};

void RequireArgumentCount(std::string_view routine, std::size_t given, std::size_t fewest, std::size_t most) {
  if (given < fewest || given > most) throw Fault("número incorreto de argumentos para " + Quoted(routine));
}

}  // namespace

// The loop groups operators of one level to the left, as the right operand is parsed one level
// tighter: 10 - 4 - 3 becomes (10 - 4) - 3 = 3.
const Node* Parser::ParseExpression(int level) {
  if (level == kFactor) return ParseFactor();
  const Node* left = ParseExpression(level + 1);
  for (;;) {
    if (level == kRelational && Accept("in")) {
      // The tested value is child 0 and the labels follow it; an empty list is accepted.
      Node* test = NewNode(Kind::kIn, {left});
      Expect("[");
      if (!At("]")) ParseLabels(test->children);
      Expect("]");
      left = test;
      continue;
    }
    const auto* infix =
        std::ranges::find_if(kInfixes, [&](const Infix& row) { return row.level == level && At(row.symbol); });
    if (infix == std::end(kInfixes)) return left;
    Advance();
    left = NewBinary(infix->op, left, ParseExpression(level + 1));
  }
}

// 2 * 3 is stored as the constant 6. A joined text is kept in the program's constants, as it must
// last as long as the node. An operation that throws, such as 1 div 0, throws here, at parsing.
const Node* Parser::NewBinary(Operator op, const Node* left, const Node* right) {
  if (left->kind == Kind::kConstant && right->kind == Kind::kConstant)
    return NewConstant(Apply(op, left->constant, right->constant, program_.constants));
  Node* node = NewNode(Kind::kBinary, {left, right});
  node->op = op;
  return node;
}

void Parser::ParseLabels(Children& labels) {
  do {
    const Node* label = ParseExpression();
    labels.push_back(Accept("..") ? NewNode(Kind::kRange, {label, ParseExpression()}) : label);
  } while (Accept(","));
}

const Node* Parser::ParseFactor() {
  // Parentheses, prefixes and nested arguments recurse through here, so this guard bounds their
  // depth; it shares its counter with ParseStatement.
  const Nesting nesting(nesting_, Nesting::kParsing);
  switch (token_.kind) {
    case Token::Kind::kName: return ParseDesignator();
    case Token::Kind::kNumber: return ParseNumber();
    case Token::Kind::kText: return NewConstant(program_.constants.Keep(Advance().text));
    default: break;
  }
  // Prefixes become binary operations, not x being true xor x and -x being 0 - x, and so fold like
  // the others. They take a single factor: not a = b means (not a) = b.
  if (Accept("not")) return NewBinary(Operator::kXor, NewConstant(true), ParseFactor());
  if (Accept("-")) return NewBinary(Operator::kSubtract, NewConstant(Integer{0}), ParseFactor());
  if (Accept("+")) return NewBinary(Operator::kAdd, NewConstant(Integer{0}), ParseFactor());
  if (Accept("[")) {
    Node* values = NewNode(Kind::kValues);
    ParseList(values->children, "]");
    return values;
  }
  if (!Accept("(")) Unexpected("uma expressão");
  // A rule with no manual versions is generated with "()" as its condition.
  const Node* inner = At(")") ? NewConstant(false) : ParseExpression();
  Expect(")");
  return inner;
}

const Node* Parser::ParseNumber() {
  const std::string digits = Advance().text;
  const std::optional<Decimal> number = Decimal::Parse(digits);
  if (!number) throw Fault("número grande demais");
  // A point makes a decimal: 10 is an integer, 10.0 is not.
  return digits.find('.') == std::string::npos ? NewConstant(number->Truncated()) : NewConstant(*number);
}

const Node* Parser::ParseDesignator() {
  const Node* node = ParseName();
  for (;;) {
    if (Accept("[")) {
      Node* index = NewNode(Kind::kIndex, {node, ParseExpression()});
      // An element can be assigned to when its container can; otherwise null passes on from the
      // base.
      index->variable_type = node->variable_type ? node->variable_type->element : nullptr;
      Expect("]");
      node = index;
    } else if (Accept(".")) {
      const Token name = ExpectName();
      // Methods are builtins whose names start with a point, and the object becomes argument 0,
      // included in the count.
      const Builtin* method = FindBuiltin("." + name.text);
      if (!method) throw Fault("método desconhecido " + Quoted(name.spelling));
      node = ParseBuiltinCall(*method, {node});
    } else {
      return node;
    }
  }
}

// The script's own symbols are tried before the builtins, so a declaration hides a builtin of that
// name. If Find gives null, each get_if gives null too.
const Node* Parser::ParseName() {
  const Token name = ExpectName();
  const Symbol* symbol = Find(name.text);
  if (const auto* node = std::get_if<const Node*>(symbol)) return *node;
  if (const auto* routine = std::get_if<Routine*>(symbol)) return ParseCall(**routine, name);
  if (const auto* type = std::get_if<const Type*>(symbol)) {
    if ((*type)->kind != Type::Kind::kList || !Accept(".") || !AcceptWord("create"))
      throw Fault("o tipo " + Quoted(name.spelling) + " não é um valor");
    return ParseBuiltinCall(*FindBuiltin("tstringlist.create"), {});
  }
  if (const Builtin* builtin = FindBuiltin(name.text)) return ParseBuiltinCall(*builtin, {});
  throw ScriptError(previous_, "identificador desconhecido " + Quoted(name.spelling));
}

const Node* Parser::ParseCall(Routine& routine, const Token& name) {
  // Inside a function, assigning to its name sets its result.
  if (&routine == routine_ && routine.is_function && At(":="))
    if (const auto* result = std::get_if<const Node*>(Find("result"))) return *result;

  Node* call = NewNode(Kind::kCall);
  call->routine = &routine;
  if (Accept("(")) ParseList(call->children, ")");
  RequireArgumentCount(name.spelling, call->children.size(), routine.parameters.size(), routine.parameters.size());
  for (std::size_t i = 0; i < routine.parameters.size(); ++i) {
    if (routine.parameters[i] != Passing::kVar) continue;
    // Proves variable_type non-null for the comparison below.
    RequireVariable(*call->children[i]);
    if (call->children[i]->variable_type->kind != routine.slots[i]->kind)
      throw Fault("o argumento var deve ter o tipo do parâmetro");
  }
  return call;
}

const Node* Parser::ParseBuiltinCall(const Builtin& builtin, Children arguments) {
  Node* call = NewNode(Kind::kBuiltinCall, std::move(arguments));
  call->builtin = &builtin;
  if (Accept("(")) ParseList(call->children, ")");
  // The count comes first, as the next check indexes the children.
  RequireArgumentCount(builtin.name, call->children.size(), builtin.arguments - builtin.optional, builtin.arguments);
  if (builtin.var_argument) RequireVariable(*call->children[*builtin.var_argument]);
  if (builtin.reads_moments) ReadDatesOnce(call->children);
  return call;
}

// A date written as text is read here rather than on every note. One that is no date still fails on the note.
void Parser::ReadDatesOnce(Children& arguments) {
  for (const Node*& argument : arguments) {
    const Text* text = argument->kind == Kind::kConstant ? argument->constant.If<Text>() : nullptr;
    if (const std::optional<Moment> moment = text ? ParseMoment(*text) : std::nullopt) argument = NewConstant(*moment);
  }
}

void Parser::ParseList(Children& items, std::string_view closing) {
  if (Accept(closing)) return;
  do items.push_back(ParseExpression());
  while (Accept(","));
  Expect(closing);
}

void Parser::RequireVariable(const Node& node) {
  if (!node.variable_type) throw Fault("esperava-se uma variável que possa ser alterada");
}

}  // namespace kmr::engine
