// A compiled script: a tree in which every name is resolved. It never changes, so threads share it.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "backends/engine/script/Lexer.h"
#include "backends/engine/script/Operators.h"

namespace kmr::engine {

struct Builtin;
struct Routine;

struct Node {
  // The comments list the children.
  enum class Kind {
    kConstant,
    kGlobal,
    kLocal,
    kVarParameter,
    kIndex,        // container, index
    kBinary,       // left, right
    kIn,           // value, labels...
    kRange,        // low, high; only as a label
    kValues,       // items...
    kCall,         // arguments...
    kBuiltinCall,  // arguments...

    kBlock,        // statements...
    kAssign,       // variable, value
    kIf,           // condition, then, [else]
    kCase,         // selector, arms...
    kArm,          // statement, labels...; the else arm has no labels
    kWhile,        // condition, body
    kRepeat,       // body, condition
    kForUp,        // variable, first, last, body
    kForDown,      // variable, first, last, body
    kForEachItem,  // body
    kForEachRef,   // body
    kBreak,
    kContinue,
    kExit,
    kRule,  // body, unless it did not compile; `slot` is its place in Program::rules
  };

  Kind kind = Kind::kConstant;
  Operator op = Operator::kAdd;
  Position position;
  std::vector<const Node*> children;
  Value constant;
  std::size_t slot = 0;
  const Type* variable_type = nullptr;  // set exactly when the node can be assigned to
  const Routine* routine = nullptr;
  const Builtin* builtin = nullptr;
};

enum class Passing { kValue, kConst, kVar };

// A frame holds the parameters, then a function's result, then the local variables.
struct Routine {
  std::vector<Passing> parameters;
  std::vector<const Type*> slots;
  bool is_function = false;
  const Node* body = nullptr;
};

// A user's rule, which a directive of the script delimits (see Lexer): whatever fails within it fails it alone.
struct Rule {
  std::string handle;
  std::string name;
  int first_line = 1;  // of the script
  // Why it did not compile: the line of the script and the cause; no line when it did.
  int fault_line = 0;
  std::string fault;
};

struct Program {
  // The variables that the engine provides come first among the globals.
  enum Global : std::size_t { kRejections, kIssueDate, kManualVersion };

  std::vector<const Type*> globals;
  const Node* body = nullptr;

  std::deque<Node> nodes;
  std::deque<Type> types;
  std::deque<Routine> routines;
  std::deque<Rule> rules;
  Budget constants{10'000'000, 16 << 20};
};

// Throws ScriptError.
std::unique_ptr<const Program> Compile(Source script, IncludeReader read_include);

}  // namespace kmr::engine
