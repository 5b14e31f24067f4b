/*
 * Compiles a script into a Program in a single pass, looking one token ahead. Compile hands a
 * fresh Program to a Parser, whose ParseProgram declares the standard names, reads the first
 * token, then takes the declaration sections and the main body. Declarations fill the innermost
 * scope, and `routine_` decides whether a variable becomes a global or a slot of a routine's
 * frame. Names are looked up as they are met, so a declaration must precede its use. A Fault
 * raised along the way ends up in ParseProgram, which rethrows it as a ScriptError with the
 * lexer's position.
 */
#include "backends/engine/script/Parser.h"

#include <algorithm>

#include "backends/engine/script/Builtins.h"
#include "backends/engine/script/Nesting.h"

namespace kmr::engine {
namespace {

constexpr std::size_t kMostNodes = 1'000'000;
constexpr int kMostDimensions = 16;

constexpr Type kBoolean{Type::Kind::kBoolean};
constexpr Type kInteger{Type::Kind::kInteger};
constexpr Type kFloat{Type::Kind::kFloat};
constexpr Type kText{Type::Kind::kText};
constexpr Type kMoment{Type::Kind::kMoment};
constexpr Type kList{Type::Kind::kList};

// The names of one kind are interchangeable: a `byte` variable holds a full 64-bit Integer, and a
// `single` or a `currency` holds a Decimal, so no narrower range is enforced.
constexpr std::pair<const char*, const Type*> kStandardTypes[] = {
    {"boolean", &kBoolean},  {"integer", &kInteger}, {"int64", &kInteger},    {"longint", &kInteger},
    {"cardinal", &kInteger}, {"word", &kInteger},    {"byte", &kInteger},     {"double", &kFloat},
    {"extended", &kFloat},   {"real", &kFloat},      {"single", &kFloat},     {"currency", &kFloat},
    {"string", &kText},      {"char", &kText},       {"ansistring", &kText},  {"widestring", &kText},
    {"tdatetime", &kMoment}, {"tdate", &kMoment},    {"tstringlist", &kList}, {"tstrings", &kList},
};

// Both headings hold just the parameters and, for a function, the result when they are compared. A
// function therefore has one slot more than a procedure with the same parameters, and the unequal
// lengths tell the two apart.
bool SameHeading(const Routine& a, const Routine& b) {
  const auto kind = [](const Type* type) { return type->kind; };
  return a.parameters == b.parameters && std::ranges::equal(a.slots, b.slots, {}, kind, kind);
}

}  // namespace

std::unique_ptr<const Program> Compile(Source script, IncludeReader read_include) {
  auto program = std::make_unique<Program>();
  Parser(*program, script, std::move(read_include)).ParseProgram();
  return program;
}

Parser::Parser(Program& program, Source script, IncludeReader read_include)
    : program_(program), lexer_(script, std::move(read_include)) {}

void Parser::ParseProgram() {
  try {
    DeclareStandardNames();
    Advance();
    if (Accept("program")) {
      ExpectName();
      Expect(";");
    }
    ParseSections();
    // ParseRoutine pops the scope it pushes, so the innermost scope here is the script's own,
    // where the routines are declared. One without a body by now was announced as forward and
    // never completed.
    for (const auto& [name, symbol] : scopes_.back()) {
      const auto* routine = std::get_if<Routine*>(&symbol);
      if (routine && !(*routine)->body) throw Fault(Quoted(name) + " foi declarada forward e não tem corpo");
    }
    Expect("begin");
    program_.body = ParseStatements("end");
    Expect(".");
    if (token_.kind != Token::Kind::kEnd) Unexpected("o fim do script");
  } catch (const Fault& fault) {
    throw ScriptError(lexer_.Where(), fault.what());
  }
}

// Returns the token just passed and leaves its position in `previous_`, where NewNode picks it up.
// A node is thus placed at the last token consumed when it is made, not at the one ahead.
Token Parser::Advance() {
  Token passed = std::exchange(token_, lexer_.Next());
  previous_ = std::exchange(position_, lexer_.Where());
  return passed;
}

bool Parser::At(std::string_view symbol) const { return token_.kind == Token::Kind::kSymbol && token_.text == symbol; }

bool Parser::Accept(std::string_view symbol) {
  if (!At(symbol)) return false;
  Advance();
  return true;
}

// For words that are special in one place only, and so are not reserved.
bool Parser::AcceptWord(std::string_view word) {
  if (token_.kind != Token::Kind::kName || token_.text != word) return false;
  Advance();
  return true;
}

void Parser::Expect(std::string_view symbol) {
  if (!Accept(symbol)) Unexpected(Quoted(symbol));
}

Token Parser::ExpectName() {
  if (token_.kind != Token::Kind::kName) Unexpected("um nome");
  return Advance();
}

void Parser::Unexpected(std::string_view wanted) const {
  const std::string found = token_.kind != Token::Kind::kEnd ? Quoted(token_.spelling)
                            : lexer_.InRule()                ? "o fim da regra"
                                                             : "o fim do script";
  throw Fault("esperava-se " + std::string(wanted) + ", e não " + found);
}

// The nodes lie in a deque, which keeps their addresses as it grows, so children can be plain
// pointers. The limit is tested before adding: the millionth node is accepted and the next one
// fails.
Node* Parser::NewNode(Kind kind, Children children) {
  if (program_.nodes.size() >= kMostNodes) throw Fault("limite de tamanho do script excedido");
  Node& node = program_.nodes.emplace_back();
  node.kind = kind;
  node.children = std::move(children);
  node.position = previous_;
  return &node;
}

const Node* Parser::NewConstant(Value value) {
  Node* node = NewNode(Kind::kConstant);
  node->constant = value;
  return node;
}

// Searches from the innermost scope outwards, so a routine's own names hide the script's, and
// those hide the standard ones. The result points into a scope and must not be used once that
// scope is popped.
const Parser::Symbol* Parser::Find(const std::string& name) const {
  for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope)
    if (const auto found = scope->find(name); found != scope->end()) return &found->second;
  return nullptr;
}

void Parser::Declare(const std::string& name, Symbol symbol) {
  if (!scopes_.back().emplace(name, symbol).second) throw Fault(Quoted(name) + " já foi declarado");
}

// The slot is the length of the list before the type is appended: the first variable of a frame
// gets 0, the second 1. A const parameter keeps its type in the frame, but its node has no
// `variable_type`, which marks it as not assignable.
void Parser::DeclareVariable(const std::string& name, const Type* type, Passing passing) {
  std::vector<const Type*>& slots = routine_ ? routine_->slots : program_.globals;
  Node* variable = NewNode(!routine_ ? Kind::kGlobal : passing == Passing::kVar ? Kind::kVarParameter : Kind::kLocal);
  variable->slot = slots.size();
  variable->variable_type = passing == Passing::kConst ? nullptr : type;
  slots.push_back(type);
  Declare(name, variable);
}

void Parser::DeclareStandardNames() {
  // The outermost scope is for the standard names alone. The script's declarations go into the
  // next one, so they may reuse a name such as `byte` without a clash.
  scopes_.emplace_back();
  for (const auto& [name, type] : kStandardTypes) Declare(name, type);
  Declare("true", NewConstant(true));
  Declare("false", NewConstant(false));
  Declare("rfreplaceall", NewConstant(kReplaceAll));
  Declare("rfignorecase", NewConstant(kIgnoreCase));

  // These share the script's own scope and cannot be replaced: a second `_Rejeicoes` would swallow rejections.
  scopes_.emplace_back();
  // The order must match Program::Global, whose values serve as slots: 0 for the rejections, 1 for
  // the date and 2 for the manual version.
  DeclareVariable("_rejeicoes", &kList, Passing::kConst);
  DeclareVariable("_data", &kMoment);
  DeclareVariable("_versaomanual", &kText);
}

void Parser::ParseSections() {
  const auto parse_each = [this](auto parse_declaration) {
    do {
      parse_declaration();
      Expect(";");
    } while (token_.kind == Token::Kind::kName);
  };
  for (;;) {
    if (Accept("const")) {
      parse_each([this] { ParseConstant(); });
    } else if (Accept("var")) {
      parse_each([this] { ParseVariables(Passing::kValue); });
    } else if (Accept("type")) {
      parse_each([this] {
        const Token name = ExpectName();
        Expect("=");
        Declare(name.text, ParseType());
      });
    } else if (!routine_ && (At("function") || At("procedure"))) {
      ParseRoutine(Advance().text == "function");
    } else {
      return;
    }
  }
}

void Parser::ParseConstant() {
  const Token name = ExpectName();
  const Type* type = Accept(":") ? ParseType() : nullptr;
  Expect("=");
  // The name is declared after its value is parsed, so a constant cannot refer to itself.
  Declare(name.text, NewConstant(type ? ParseTypedConstant(*type) : ParseConstantValue()));
}

Value Parser::ParseTypedConstant(const Type& type) {
  if (type.kind != Type::Kind::kArray) return Convert(ParseConstantValue(), type, program_.constants);
  std::vector<Value> items;
  Expect("(");
  do items.push_back(ParseTypedConstant(*type.element));
  while (Accept(","));
  Expect(")");
  // This Array only borrows the local vector. Convert copies it into the program's constants,
  // checking its length and converting each item, so `(1, 2)` for an `array[1..2] of real` is
  // stored as two Decimals.
  Array array{nullptr, items};
  return Convert(&array, type, program_.constants);
}

Value Parser::ParseConstantValue() {
  const Node* node = ParseExpression();
  if (node->kind != Kind::kConstant) throw Fault("esperava-se um valor constante");
  return node->constant;
}

const Type* Parser::ParseType() {
  const Nesting nesting(nesting_, Nesting::kParsing);
  if (Accept("array")) return ParseArrayType();
  const Token name = ExpectName();
  const auto* type = std::get_if<const Type*>(Find(name.text));
  if (!type) throw Fault("tipo desconhecido " + Quoted(name.spelling));
  return *type;
}

const Type* Parser::ParseArrayType() {
  Type array{Type::Kind::kArray};
  if (Accept("[")) {
    array.low = AsInteger(ParseConstantValue());
    Expect("..");
    // For `[1..10]` the span is 9 and the size 10, `[0..0]` gives one item, and `[5..4]` gives -1
    // and fails.
    const Integer span = AsInteger(Apply(Operator::kSubtract, ParseConstantValue(), array.low, program_.constants));
    if (span < 0) throw Fault("os limites do array estão invertidos");
    array.fixed_size = static_cast<std::size_t>(span) + 1;
    Expect("]");
  }
  Expect("of");
  array.element = ParseType();
  int dimensions = 0;
  // Walks the element types, and so also counts dimensions hidden behind named types: an array of
  // a type that is itself an array of integer has two. InitialValue and CopyArray recurse once for
  // each dimension, which this limit bounds.
  for (const Type* inner = &array; inner->element; inner = inner->element) ++dimensions;
  if (dimensions > kMostDimensions) throw Fault("limite de profundidade excedido");
  return &program_.types.emplace_back(array);
}

void Parser::ParseVariables(Passing passing) {
  std::vector<std::string> names;
  do names.push_back(ExpectName().text);
  while (Accept(","));
  Expect(":");
  const Type* type = ParseType();
  for (const std::string& name : names) DeclareVariable(name, type, passing);
}

void Parser::ParseRoutine(bool is_function) {
  const Token name = ExpectName();
  const auto* earlier = std::get_if<Routine*>(Find(name.text));
  const bool was_forward = earlier && !(*earlier)->body;
  routine_ = was_forward ? *earlier : &program_.routines.emplace_back();
  if (!was_forward) Declare(name.text, routine_);
  // A forward routine is refilled in place, because the symbol and the calls already parsed refer
  // to this very object. Emptying it makes the slots count from zero again, while the old heading
  // is kept for the comparison.
  const Routine announced = std::exchange(*routine_, {});

  scopes_.emplace_back();
  routine_->is_function = is_function;
  ParseParameters();
  if (is_function) {
    Expect(":");
    DeclareVariable("result", ParseType());
  }
  // This must come before ParseSections, which appends the local variables to the same slots.
  if (was_forward && !SameHeading(announced, *routine_)) throw Fault("o cabeçalho difere da declaração forward");
  Expect(";");
  if (!AcceptWord("forward")) {
    ParseSections();
    Expect("begin");
    routine_->body = ParseStatements("end");
  }
  Expect(";");
  scopes_.pop_back();
  routine_ = nullptr;
}

void Parser::ParseParameters() {
  if (!Accept("(") || Accept(")")) return;
  do {
    const Passing passing = Accept("var") ? Passing::kVar : Accept("const") ? Passing::kConst : Passing::kValue;
    ParseVariables(passing);
    // Gives the slots just added their mode and leaves earlier ones alone. With `(a, b: integer;
    // var c: string)` the first group makes two kValue entries, and the second extends the list to
    // three with a kVar.
    routine_->parameters.resize(routine_->slots.size(), passing);
  } while (Accept(";"));
  Expect(")");
}

}  // namespace kmr::engine
