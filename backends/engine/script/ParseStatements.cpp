/*
 * Turns statements into nodes, ParseStatement choosing by the first token and the compound forms
 * calling back into it. loops_ counts the enclosing loops, so that Break and Continue are refused
 * outside one. An error inside a rule stops at ParseRule, which records it and goes on after the
 * rule, while one outside passes to the caller.
 */
#include "backends/engine/script/Nesting.h"
#include "backends/engine/script/Parser.h"

namespace kmr::engine {

// Consumes the closing word too. Empty statements between semicolons add no node: "a;; b" gives
// two children.
const Node* Parser::ParseStatements(std::string_view closing) {
  Node* block = NewNode(Kind::kBlock);
  do {
    if (!At(";") && !At(closing)) block->children.push_back(ParseStatement());
  } while (Accept(";"));
  if (!Accept(closing)) Unexpected("';' ou " + Quoted(closing));
  return block;
}

const Node* Parser::ParseStatement() {
  const Nesting nesting(nesting_, Nesting::kParsing);
  if (Accept("begin")) return ParseStatements("end");
  if (token_.kind == Token::Kind::kRule) return ParseRule();
  // Taken before parsing moves on. A begin block gets no position here, since its statements carry
  // their own.
  const Position start = position_;
  Node* statement = ParseStatementProper();
  statement->position = start;
  return statement;
}

Node* Parser::ParseStatementProper() {
  if (Accept("if")) return ParseIf();
  if (Accept("case")) return ParseCase();
  if (Accept("for")) return ParseFor();
  if (Accept("while")) {
    const Node* condition = ParseExpression();
    return NewNode(Kind::kWhile, {condition, ParseLoopBody()});
  }
  if (Accept("repeat")) {
    // A throw skips the decrement; ParseRule puts back the count it saved.
    ++loops_;
    const Node* body = ParseStatements("until");
    --loops_;
    return NewNode(Kind::kRepeat, {body, ParseExpression()});
  }
  if (AcceptWord("exit")) return NewNode(Kind::kExit);
  const bool is_break = AcceptWord("break");
  if (is_break || AcceptWord("continue")) {
    if (loops_ == 0) throw Fault("Break ou Continue fora de um laço");
    return NewNode(is_break ? Kind::kBreak : Kind::kContinue);
  }
  // An empty statement, as in "if x then else y"; the token is left for the caller.
  if (At(";") || At("end") || At("else") || At("until")) return NewNode(Kind::kBlock);
  return ParseAssignmentOrCall();
}

Node* Parser::ParseIf() {
  Node* node = NewNode(Kind::kIf, {ParseExpression()});
  Expect("then");
  node->children.push_back(ParseStatement());
  // An else goes to the nearest if, whose call sees it first.
  if (Accept("else")) node->children.push_back(ParseStatement());
  return node;
}

Node* Parser::ParseCase() {
  Node* node = NewNode(Kind::kCase, {ParseExpression()});
  Expect("of");
  do {
    // Child 0 is held for the statement, which comes after the labels in the text. The else arm
    // has child 0 alone.
    Node* arm = NewNode(Kind::kArm, {nullptr});
    ParseLabels(arm->children);
    Expect(":");
    arm->children[0] = ParseStatement();
    node->children.push_back(arm);
  } while (Accept(";") && !At("else") && !At("end"));
  if (Accept("else"))
    node->children.push_back(NewNode(Kind::kArm, {ParseStatements("end")}));
  else
    Expect("end");
  return node;
}

Node* Parser::ParseFor() {
  if (AcceptWord("each")) {
    const bool items = AcceptWord("item");
    if (!items && !AcceptWord("nfref")) Unexpected("'Item' ou 'NFRef'");
    return NewNode(items ? Kind::kForEachItem : Kind::kForEachRef, {ParseLoopBody()});
  }
  const Node* counter = ParseName();
  if (!counter->variable_type || counter->variable_type->kind != Type::Kind::kInteger)
    throw Fault("o contador do for deve ser uma variável inteira");
  Expect(":=");
  const Node* first = ParseExpression();
  const bool down = Accept("downto");
  if (!down) Expect("to");
  const Node* last = ParseExpression();
  return NewNode(down ? Kind::kForDown : Kind::kForUp, {counter, first, last, ParseLoopBody()});
}

const Node* Parser::ParseLoopBody() {
  Expect("do");
  ++loops_;
  const Node* body = ParseStatement();
  --loops_;
  return body;
}

Node* Parser::ParseAssignmentOrCall() {
  if (token_.kind != Token::Kind::kName) Unexpected("um comando");
  const Node* target = ParseDesignator();
  if (Accept(":=")) {
    RequireVariable(*target);
    return NewNode(Kind::kAssign, {target, ParseExpression()});
  }
  if (target->kind != Kind::kCall && target->kind != Kind::kBuiltinCall) Unexpected("':='");
  // ParseStatement writes a position on the node it gets, and target is const, so the call is
  // wrapped.
  return NewNode(Kind::kBlock, {target});
}

// A rule that does not compile becomes one that fails when it runs. It owns no loop around it, and so it can break
// none.
const Node* Parser::ParseRule() {
  Rule& rule = program_.rules.emplace_back(Rule{.handle = token_.handle, .name = token_.text});
  Node* node = NewNode(Kind::kRule);
  node->slot = program_.rules.size() - 1;
  rule.first_line = lexer_.Where().line;
  const int loops = std::exchange(loops_, 0);
  try {
    Advance();
    Node* body = NewNode(Kind::kBlock);
    do {
      if (!At(";") && token_.kind != Token::Kind::kEnd) body->children.push_back(ParseStatement());
    } while (Accept(";"));
    if (token_.kind != Token::Kind::kEnd) Unexpected("';' ou o fim da regra");
    // Attached once the rule has parsed to its end, so a failed rule's node has no children.
    node->children.push_back(body);
  } catch (const Fault& fault) {
    // The lexer's line is read before LeaveRule moves on; a ScriptError brings its own.
    rule.fault_line = lexer_.Where().line;
    rule.fault = fault.what();
  } catch (const ScriptError& error) {
    rule.fault_line = error.Line;
    rule.fault = error.what();
  }
  loops_ = loops;
  // Must precede Advance, which is to read the first token after the rule and not one left inside
  // it.
  lexer_.LeaveRule();
  Advance();
  return node;
}

}  // namespace kmr::engine
