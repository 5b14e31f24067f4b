/*
 * Runs a compiled script over one note by walking its tree of nodes. Execute handles statements
 * and tells by a Flow how they ended, Evaluate computes expressions, and Variable finds the
 * storage behind a name or an array element. All of them share the globals, one stack of slots,
 * the cursors of the note and a budget that is charged as they go. Faults are thrown without a
 * position: RunRule catches those of a rule and restores the shared state, and Run turns the
 * others into a ScriptError at the statement in progress.
 */
#include "backends/engine/script/Evaluator.h"

#include <algorithm>
#include <new>
#include <optional>
#include <type_traits>

#include "backends/engine/script/Moments.h"
#include "backends/engine/script/Nesting.h"
#include "platform/runtime/Text.h"

namespace kmr::engine {
namespace {

// A note of 10 items gets 5,000,000 + 10 * 200,000 = 7,000,000 steps. Items beyond kMostItems earn
// no more.
constexpr std::size_t kStepsPerNote = 5'000'000;
constexpr std::size_t kStepsPerItem = 200'000;
constexpr std::size_t kMostItems = 990;
constexpr std::size_t kBytesPerNote = 64 << 20;
constexpr std::size_t kStackSlots = 16'384;

using Kind = Node::Kind;
using Nodes = std::span<const Node* const>;

// How a statement ended.
enum class Flow { kNext, kBreak, kContinue, kExit };

bool EndsLoop(Flow flow) { return flow == Flow::kBreak || flow == Flow::kExit; }
// A loop absorbs a Break, while an Exit goes on to the enclosing statements.
Flow AfterLoop(Flow flow) { return flow == Flow::kExit ? Flow::kExit : Flow::kNext; }

// Serves a single run: the globals, the steps left to each rule and the failures build up in it
// and are not reset.
class Evaluator {
 public:
  // The members are initialized in the order of their declaration, and steps_ reads note_, while
  // budget_ and rule_states_ read steps_. Starting statement_ at the body gives a position to
  // faults that come before the first statement.
  Evaluator(const Program& program, platform::XmlNode inf_nfe, const Surroundings& surroundings)
      : program_(program),
        surroundings_(surroundings),
        note_(inf_nfe),
        steps_(kStepsPerNote + kStepsPerItem * std::min(note_.Items.size(), kMostItems)),
        budget_(steps_, kBytesPerNote),
        statement_(program.body) {
    stack_.reserve(kStackSlots);
  }

  ScriptOutcome Run() {
    try {
      // All globals exist before the body runs, so globals_ does not grow later and var arguments
      // may point into it.
      for (const Type* type : program_.globals) globals_.push_back(InitialValue(*type, budget_));
      globals_[Program::kIssueDate] = IssueDate();
      globals_[Program::kManualVersion] = Text(surroundings_.manual_version);
      Execute(*program_.body);
    } catch (const std::exception& error) {
      // A lack of memory is no fault of the script, and its callers tell it in their words.
      if (platform::IsLackOfMemory(error)) throw;
      // statement_ still names the statement that was running, as nothing resets it while the
      // exception unwinds.
      throw ScriptError(statement_->position, error.what());
    }
    const List& rejections = AsList(globals_[Program::kRejections]);
    // The rejections are copied into strings of their own, since the evaluator and its budget end
    // with RunScript.
    return {{rejections.begin(), rejections.end()}, std::move(failed_rules_)};
  }

 private:
  // Takes `ide/dhEmi`, or `ide/dEmi` where that is absent or empty, and drops the time from the
  // `T` on. Without a `T`, find gives npos and the text stays whole. A date that cannot be read
  // gives a default Moment, not a fault.
  Moment IssueDate() {
    Text issued = note_.First(Origin::kNote, "ide/dhEmi", budget_).value_or("");
    if (issued.empty()) issued = note_.First(Origin::kNote, "ide/dEmi", budget_).value_or("");
    return ParseMoment(issued.substr(0, issued.find('T'))).value_or(Moment());
  }

  // Charges one step for each statement and records it as the place of any fault. A result other
  // than kNext stops the enclosing blocks until a loop, a routine or a rule takes it.
  Flow Execute(const Node& node) {
    const Nesting nesting(depth_, Nesting::kRunning);
    statement_ = &node;
    budget_.Spend(1);
    const Nodes children = node.children;
    switch (node.kind) {
      case Kind::kBlock:
        for (const Node* statement : children)
          if (const Flow flow = Execute(*statement); flow != Flow::kNext) return flow;
        return Flow::kNext;
      case Kind::kAssign: {
        // The value is computed and converted before the target is looked up, so in `a[f] := g`
        // the call of g comes before that of f.
        const Value value = Convert(Evaluate(*children[1]), *children[0]->variable_type, budget_);
        Variable(*children[0]) = value;
        return Flow::kNext;
      }
      case Kind::kIf:
        if (Holds(*children[0])) return Execute(*children[1]);
        return children.size() > 2 ? Execute(*children[2]) : Flow::kNext;
      case Kind::kCase: return ExecuteCase(children);
      case Kind::kWhile: return ExecuteWhile(node);
      case Kind::kRepeat: return ExecuteRepeat(node);
      case Kind::kForUp: return ExecuteFor(children, 1);
      case Kind::kForDown: return ExecuteFor(children, -1);
      case Kind::kForEachItem: return ExecuteForEach(note_.Items, *children[0]);
      case Kind::kForEachRef: return ExecuteForEach(note_.References, *children[0]);
      case Kind::kBreak: return Flow::kBreak;
      case Kind::kContinue: return Flow::kContinue;
      case Kind::kExit: return Flow::kExit;
      case Kind::kRule: return ExecuteRule(node);
      // The other kinds are expressions that stand as statements, such as calls, and their result
      // is dropped.
      default: Evaluate(node); return Flow::kNext;
    }
  }

  // On a note, each rule may take in all as many steps as the note, so that one which spends them leaves the others
  // theirs; and it fails once: a rule over the items that failed on one does not run on the next. Each rule starts
  // from the issue date and the manual version that the note had before the first rule ran, whatever an earlier rule
  // assigned to them, since the guards of the later rules read them; and what it added to `_Rejeicoes` ends with its
  // own handle, so that the next rule's entries are never taken for its own. The memory that it takes is its own too,
  // and given back when it ends, run or failed, once what outlives it has moved into the note's.
  Flow ExecuteRule(const Node& node) {
    // Taken before StartRule, so that the values kept do not lie in the memory of a rule, which
    // ends with it.
    if (!before_rules_) before_rules_ = {globals_[Program::kIssueDate], globals_[Program::kManualVersion]};
    const bool own_memory = budget_.StartRule();
    RunRule(node);
    // Put back before EndRule, which is handed the globals as what outlives the rule.
    globals_[Program::kIssueDate] = before_rules_->issue_date;
    globals_[Program::kManualVersion] = before_rules_->manual_version;
    if (own_memory) budget_.EndRule({globals_, stack_});
    List& rejections = AsList(globals_[Program::kRejections]);
    // A last entry made of digits counts as a handle that already closes the list, so a rule that
    // added nothing after another one adds no handle either.
    if (!rejections.empty() && !platform::IsDigits(rejections.back()))
      rejections.push_back(program_.rules[node.slot].handle);
    return Flow::kNext;
  }

  // Runs the body of a rule on its own steps and turns a fault into an entry of failed_rules_.
  // Since an exception skips the cleanup in Call and ExecuteForEach, the handler puts back the
  // stack, the frame, the callers and both cursors itself.
  void RunRule(const Node& node) {
    const Rule& rule = program_.rules[node.slot];
    RuleState& state = rule_states_[node.slot];
    const auto fail = [&](int line, std::string cause) {
      failed_rules_.push_back({&rule, line - rule.first_line + 1, std::move(cause)});
      state.failed = true;
    };
    if (state.failed) return;
    // A rule without a body has nothing to run, and fails with the fault that the program holds
    // for it.
    if (node.children.empty()) {
      fail(rule.fault_line, rule.fault);
      return;
    }
    List& rejections = AsList(globals_[Program::kRejections]);
    const std::size_t rejected = rejections.size(), stack = stack_.size(), frame = frame_, callers = callers_.size();
    const std::size_t item = note_.Items.number, reference = note_.References.number;
    // The rule gets the steps that its earlier runs on this note left over; the outer count waits
    // here until the rule ends.
    const std::size_t outer_steps = budget_.ExchangeSteps(state.steps);
    try {
      Execute(*node.children[0]);
    } catch (const std::exception& error) {
      if (platform::IsLackOfMemory(error)) throw;
      // When the fault lies in a routine, the first call made since the rule began is the
      // statement in the rule's own text.
      fail((callers_.size() > callers ? callers_[callers] : statement_)->position.line, error.what());
      // Only shrinks: if the rule itself shortened the list, a resize would fill it up with empty
      // entries.
      if (rejections.size() > rejected) rejections.resize(rejected);
      stack_.resize(stack);
      frame_ = frame;
      callers_.resize(callers);
      note_.Items.number = item;
      note_.References.number = reference;
    }
    state.steps = budget_.ExchangeSteps(outer_steps);
    // A later fault outside the rule is thus placed at the rule and not at the last statement
    // inside it.
    statement_ = &node;
  }

  // The selector is evaluated once. The first child of an arm is its statement and the rest are
  // its labels; an arm with no labels takes whatever reaches it, so it has to come last.
  Flow ExecuteCase(Nodes children) {
    const Value selector = Evaluate(*children[0]);
    for (const Node* arm : children.subspan(1)) {
      const Nodes labels = Nodes(arm->children).subspan(1);
      if (labels.empty() || Matches(selector, labels)) return Execute(*arm->children[0]);
    }
    return Flow::kNext;
  }

  Flow ExecuteWhile(const Node& loop) {
    while (Holds(*loop.children[0])) {
      if (const Flow flow = Execute(*loop.children[1]); EndsLoop(flow)) return AfterLoop(flow);
      // The body has moved statement_, and a fault in the next test of the condition belongs to
      // the line of the loop.
      statement_ = &loop;
    }
    return Flow::kNext;
  }

  Flow ExecuteRepeat(const Node& loop) {
    do {
      if (const Flow flow = Execute(*loop.children[0]); EndsLoop(flow)) return AfterLoop(flow);
      statement_ = &loop;
    } while (!Holds(*loop.children[1]));
    return Flow::kNext;
  }

  // Both bounds are evaluated once, and the count is held apart from the script's variable, so
  // assigning to that variable in the body does not change the number of rounds.
  Flow ExecuteFor(Nodes children, Integer step) {
    const Integer first = AsInteger(Evaluate(*children[1]));
    const Integer last = AsInteger(Evaluate(*children[2]));
    if (step > 0 ? first > last : first < last) return Flow::kNext;
    for (Integer counter = first;; counter += step) {
      Variable(*children[0]) = counter;
      // The end is tested before the step, so a loop up to the largest Integer does not overflow.
      // From 1 to 3 the body runs three times and the variable is left at 3.
      if (const Flow flow = Execute(*children[3]); EndsLoop(flow) || counter == last) return AfterLoop(flow);
    }
  }

  // Restores the cursor, so that a function which walks the items can be called from a rule on one item.
  Flow ExecuteForEach(NoteReader::Cursor& cursor, const Node& body) {
    const std::size_t outer = cursor.number;
    Flow flow = Flow::kNext;
    // The cursor itself counts the rounds, from 1. A loop over the same cursor inside the body
    // puts it back, so this one goes on where it was.
    for (cursor.number = 1; cursor.number <= cursor.size() && !EndsLoop(flow); ++cursor.number) flow = Execute(body);
    cursor.number = outer;
    return AfterLoop(flow);
  }

  bool Holds(const Node& condition) { return AsBoolean(Evaluate(condition)); }

  // Inlined wherever a node is evaluated: most nodes are constants and variables, which so cost no call of the routine
  // that evaluates the others, whose frame is large.
  [[gnu::always_inline]] Value Evaluate(const Node& node) {
    budget_.Spend(1);
    switch (node.kind) {
      case Kind::kConstant: return node.constant;
      case Kind::kGlobal:
      case Kind::kLocal:
      case Kind::kVarParameter: return Variable(node);
      case Kind::kBinary: return EvaluateBinary(node);
      default: return EvaluateOperation(node);
    }
  }

  Value EvaluateOperation(const Node& node) {
    const Nesting nesting(depth_, Nesting::kRunning);
    switch (node.kind) {
      case Kind::kIndex: return EvaluateIndex(node);
      case Kind::kIn: return Matches(Evaluate(*node.children[0]), Nodes(node.children).subspan(1));
      case Kind::kValues: return EvaluateValues(node);
      case Kind::kCall: return Call(*node.routine, node.children);
      // A new kind of expression needs a case of its own, or it would be taken for a built-in call
      // here.
      default: return CallBuiltin(*node.builtin, node.children);
    }
  }

  [[gnu::noinline]] Value EvaluateBinary(const Node& node) {
    const Nesting nesting(depth_, Nesting::kRunning);
    const Value left = Evaluate(*node.children[0]);
    // The right side is skipped once the left decides, so `(n > 0) and (10 / n > 2)` does not
    // divide when n is 0.
    if (node.op == Operator::kAnd && !AsBoolean(left)) return false;
    if (node.op == Operator::kOr && AsBoolean(left)) return true;
    return Apply(node.op, left, Evaluate(*node.children[1]), budget_);
  }

  // Reads from a text counted from 1, a list counted from 0 or an array counted from its own lower
  // bound. Unlike Variable it takes any expression as the container, such as the result of a call.
  Value EvaluateIndex(const Node& node) {
    const Value container = Evaluate(*node.children[0]);
    const Integer index = AsInteger(Evaluate(*node.children[1]));
    if (const Text* text = container.If<Text>()) {
      budget_.SpendOn(*text);
      return CharacterAt(*text, index);
    }
    if (container.If<List*>()) return AsList(container)[CheckedIndex(index, 0, AsList(container).size())];
    return Element(AsArray(container), index);
  }

  // Counted from 1. Where every character up to it is one byte, as in keys and codes, it is a view of the text itself.
  Text CharacterAt(Text text, Integer index) {
    const auto single_bytes = [](Text part) {
      // Gathers the bits of all bytes, so one test of the high bit tells whether any belongs to a
      // longer character.
      unsigned char any = 0;
      for (const char c : part) any |= static_cast<unsigned char>(c);
      return any < 0x80;
    };
    if (index >= 1 && static_cast<std::size_t>(index) <= text.size() && single_bytes(text.substr(0, index)))
      return text.substr(index - 1, 1);
    // Reached too when the index is out of range; the check goes by characters, not bytes. 'ação'
    // has 6 bytes, but its last index is 4.
    CheckedIndex(index, 1, platform::Length(text));
    return budget_.Keep(platform::Copy(text, index, 1));
  }

  // The array is made with a null type, so Argument does not share it with a const parameter but
  // sends it through Convert.
  Value EvaluateValues(const Node& node) {
    Array* array = budget_.NewArray(nullptr, node.children.size());
    for (std::size_t i = 0; i < node.children.size(); ++i) array->items[i] = Evaluate(*node.children[i]);
    return array;
  }

  // Serves both `in` and the arms of a case. Labels are evaluated in order until one matches, and
  // a range includes both ends: 5 matches 1..5.
  bool Matches(const Value& value, Nodes labels) {
    return std::ranges::any_of(labels, [&](const Node* label) {
      if (label->kind != Kind::kRange) return Compare(Operator::kEqual, value, Evaluate(*label), budget_);
      return Compare(Operator::kGreaterOrEqual, value, Evaluate(*label->children[0]), budget_) &&
             Compare(Operator::kLessOrEqual, value, Evaluate(*label->children[1]), budget_);
    });
  }

  static Value& Element(Array& array, Integer index) {
    return array.items[CheckedIndex(index, array.Low(), array.items.size())];
  }

  // Gives the storage itself, for assignments and var arguments. The reference stays good only
  // while its container keeps its size.
  Value& Variable(const Node& node) {
    switch (node.kind) {
      case Kind::kGlobal: return globals_[node.slot];
      case Kind::kLocal: return stack_[frame_ + node.slot];
      // The slot holds a pointer to the caller's variable. Passing such a parameter on as var
      // gives the address of that variable, not of this slot, so pointers do not chain.
      case Kind::kVarParameter: return *std::get<Value*>(stack_[frame_ + node.slot]);
      default: break;
    }
    // The index is evaluated before the array is looked up, so no reference is held while script
    // code runs. In `a[i][j]`, j comes before i.
    const Integer index = AsInteger(Evaluate(*node.children[1]));
    return Element(AsArray(Variable(*node.children[0])), index);
  }

  Value Argument(const Node& node, const Type& type, Passing passing) {
    if (passing == Passing::kVar) return &Variable(node);
    const Value value = Evaluate(node);
    const auto* array = value.If<Array*>();
    // Types are compared by address: an array of exactly the parameter's type is shared, since a
    // const parameter needs no copy. All else goes through Convert.
    const bool needs_no_copy = passing == Passing::kConst && array && (*array)->type == &type;
    return needs_no_copy ? value : Convert(value, type, budget_);
  }

  // Lays out the slots of the routine on the stack: the arguments, then the result if it is a
  // function, then the other variables. On a fault nothing here is undone; RunRule does that for
  // the rules.
  Value Call(const Routine& routine, Nodes arguments) {
    const std::size_t frame = stack_.size();
    budget_.Spend(routine.slots.size());
    for (std::size_t i = 0; i < routine.slots.size(); ++i) {
      const Value value = i < arguments.size() ? Argument(*arguments[i], *routine.slots[i], routine.parameters[i])
                                               : InitialValue(*routine.slots[i], budget_);
      // Also keeps the stack within the reserved capacity, since a reallocation would leave the
      // var arguments pointing at freed memory.
      if (stack_.size() == kStackSlots) throw Fault("limite de profundidade excedido");
      stack_.push_back(value);
    }
    // Switched only after the arguments are made, since they are evaluated in the frame of the
    // caller.
    const std::size_t caller_frame = std::exchange(frame_, frame);
    const Node* const caller_statement = statement_;
    callers_.push_back(caller_statement);
    // The Flow is dropped, so an Exit ends this routine and not its caller.
    Execute(*routine.body);
    callers_.pop_back();
    statement_ = caller_statement;
    frame_ = caller_frame;
    // Copied before the resize removes the slot that holds it.
    const Value result = routine.is_function ? stack_[frame + arguments.size()] : Value();
    stack_.resize(frame);
    return result;
  }

  // Places the arguments in a local array and passes a view of it, so the routine sees by its size
  // which optional ones were left out. There must be no more than kMostArguments.
  Value CallBuiltin(const Builtin& builtin, Nodes arguments) {
    // Only the arguments given are made: a builtin is called at nearly every other step, and most take one.
    union Arguments {
      Arguments() {}
      Value values[Builtin::kMostArguments];
    } given;
    static_assert(std::is_trivially_destructible_v<Value>);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      // An empty var_argument equals no index, so all arguments are then evaluated. A var argument
      // holds a pointer, so the charge for texts below passes it by.
      const Value& value = *new (&given.values[i]) Value(i == builtin.var_argument ? Value(&Variable(*arguments[i]))
                                                                                   : Evaluate(*arguments[i]));
      if (const Text* text = value.If<Text>()) budget_.SpendOn(*text);
    }
    return builtin.run({{given.values, arguments.size()}, budget_, note_, surroundings_});
  }

  const Program& program_;
  const Surroundings& surroundings_;
  NoteReader note_;
  const std::size_t steps_;
  Budget budget_;
  // The statement in progress, which gives a fault its position.
  const Node* statement_;
  std::vector<const Node*> callers_;  // the statement that made each call in progress
  struct RuleState {
    // What is left to the rule over all its runs on this note.
    std::size_t steps;
    bool failed = false;
  };
  std::vector<RuleState> rule_states_ = std::vector<RuleState>(program_.rules.size(), RuleState{steps_});
  std::vector<RuleFailure> failed_rules_;
  struct NoteState {
    Value issue_date;
    Value manual_version;
  };
  // Empty until the first rule runs.
  std::optional<NoteState> before_rules_;
  std::vector<Value> globals_;
  std::vector<Value> stack_;  // never reallocated: var arguments point into it
  // Where the slots of the current routine start in stack_.
  std::size_t frame_ = 0;
  // Shared by statements and expressions, so both count towards the same depth.
  int depth_ = 0;
};

}  // namespace

// The failures in the outcome point to rules inside `program`, which must outlive it.
ScriptOutcome RunScript(const Program& program, platform::XmlNode inf_nfe, const Surroundings& surroundings) {
  return Evaluator(program, inf_nfe, surroundings).Run();
}

}  // namespace kmr::engine
