// A recursive-descent parser that resolves names as it goes. Internal to Compile.
#pragma once

#include <string>
#include <unordered_map>
#include <variant>

#include "backends/engine/script/Program.h"

namespace kmr::engine {

// Serves for one script: ParseProgram is called once, and what it builds lives in the Program, so
// the tree remains when the parser is gone. The members report errors by throwing Fault.
class Parser {
 public:
  Parser(Program& program, Source script, IncludeReader read_include);

  void ParseProgram();

 private:
  using Kind = Node::Kind;
  using Children = std::vector<const Node*>;
  using Symbol = std::variant<const Node*, const Type*, Routine*>;  // a node is a constant or a variable
  using Scope = std::unordered_map<std::string, Symbol>;

  // Parser.cpp: tokens, names and declarations.
  Token Advance();
  // Matches tokens of kind kSymbol only, a kind that includes reserved words such as `begin`. A
  // name with the same text does not match.
  bool At(std::string_view symbol) const;
  bool Accept(std::string_view symbol);
  bool AcceptWord(std::string_view word);
  void Expect(std::string_view symbol);
  Token ExpectName();
  [[noreturn]] void Unexpected(std::string_view wanted) const;
  Node* NewNode(Kind kind, Children children = {});
  const Node* NewConstant(Value value);

  const Symbol* Find(const std::string& name) const;
  void Declare(const std::string& name, Symbol symbol);
  // Works on the routine under way, or on the globals when there is none.
  void DeclareVariable(const std::string& name, const Type* type, Passing passing = Passing::kValue);
  void DeclareStandardNames();
  void ParseSections();
  void ParseConstant();
  Value ParseTypedConstant(const Type& type);
  Value ParseConstantValue();
  const Type* ParseType();
  const Type* ParseArrayType();
  // Shared by `var` sections and parameter lists, which differ only in `passing`.
  void ParseVariables(Passing passing);
  void ParseRoutine(bool is_function);
  void ParseParameters();

  // ParseStatements.cpp
  const Node* ParseStatements(std::string_view closing);
  const Node* ParseStatement();
  Node* ParseStatementProper();
  Node* ParseIf();
  Node* ParseCase();
  Node* ParseFor();
  Node* ParseAssignmentOrCall();
  const Node* ParseLoopBody();
  const Node* ParseRule();

  // ParseExpressions.cpp
  const Node* ParseExpression(int level = 0);
  const Node* NewBinary(Operator op, const Node* left, const Node* right);
  void ParseLabels(Children& labels);
  const Node* ParseFactor();
  const Node* ParseNumber();
  const Node* ParseDesignator();
  const Node* ParseName();
  const Node* ParseCall(Routine& routine, const Token& name);
  const Node* ParseBuiltinCall(const Builtin& builtin, Children arguments);
  void ReadDatesOnce(Children& arguments);
  void ParseList(Children& items, std::string_view closing);
  static void RequireVariable(const Node& node);

  // Owned by the caller, and must outlive the parser.
  Program& program_;
  Lexer lexer_;
  // The one token of lookahead, not meaningful until the first Advance.
  Token token_;
  Position position_;  // of token_
  Position previous_;  // of the token before it
  // From the outside in: the standard names, the script's own, and those of the routine being
  // parsed, if any.
  std::vector<Scope> scopes_;
  // Null at script level. It points into Program::routines, a deque, so adding routines does not
  // move it.
  Routine* routine_ = nullptr;  // the one being parsed
  int nesting_ = 0;
  int loops_ = 0;
};

}  // namespace kmr::engine
