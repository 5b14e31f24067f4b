// The values of a running script. A Value owns nothing and is copied freely: its text, list or array lies in the
// program, in the note or in the Budget of the run, all of which outlive it, or of the rule under way, whose end moves
// it into the run's.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "backends/engine/script/Decimal.h"
#include "backends/engine/script/Fault.h"

namespace kmr::engine {

using Integer = std::int64_t;
using Text = std::string_view;
using List = std::pmr::vector<Text>;
struct Array;

struct Moment {
  Decimal days;  // since 30 December 1899
};

// The last alternative is a `var` argument.
struct Value : std::variant<std::monostate, bool, Integer, Decimal, Text, Moment, List*, Array*, Value*> {
  using variant::variant;

  template <class T>
  const T* If() const {
    return std::get_if<T>(this);
  }
};

struct Type {
  enum class Kind { kBoolean, kInteger, kFloat, kText, kMoment, kList, kArray };

  Kind kind;
  const Type* element = nullptr;
  Integer low = 0;
  std::optional<std::size_t> fixed_size = std::nullopt;
};

struct Array {
  const Type* type;  // null for a bracketed list of values
  std::span<Value> items;

  Integer Low() const { return type ? type->low : 0; }
};

// The blocks of memory that a rule's values take, known so as to tell what lies in them.
class RuleBlocks final : public std::pmr::memory_resource {
 public:
  bool Hold(const void* data) const;

 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override;
  bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }

  std::vector<std::span<const char>> blocks_;
};

// The steps and the memory that one run may use. Memory is released all at once, with the budget, but that of a rule:
// from StartRule to EndRule memory comes from the rule's own allowance, as large as what the note has left, and
// EndRule gives all of it back, so that no rule spends another's. Every member throws Fault when a limit is passed.
class Budget final : private std::pmr::memory_resource {
 public:
  static constexpr std::size_t kLongestText = 1 << 20;

  Budget(std::size_t steps, std::size_t bytes) : steps_(steps), bytes_(bytes) {}

  void Spend(std::size_t steps) {
    if (steps > steps_) throw Fault("limite de passos excedido");
    steps_ -= steps;
  }
  // Sets the steps left, and gives those that were.
  std::size_t ExchangeSteps(std::size_t steps) { return std::exchange(steps_, steps); }
  // The price of reading a text once.
  void SpendOn(Text text) { Spend(text.size() / 16); }

  static void CheckTextSize(std::size_t size);
  // A lasting copy of the two texts, joined.
  Text Keep(Text first, Text second = {});
  // A copy that lasts as long as the note, even when a rule makes it.
  Text KeepForTheNote(Text text);
  List* NewList();
  Array* NewArray(const Type* type, std::size_t size);

  // Whether a rule began here and did not end: one that a rule calls, through a routine, lives on the caller's memory.
  bool StartRule();
  // Before the rule's memory goes, what `kept` refers to in it is copied into the note's, at the note's cost and past
  // its limit, since the copies take no more than the rule did. Throws only for want of memory of the process.
  void EndRule(std::initializer_list<std::span<Value>> kept);

 private:
  class Rehoming;

  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void*, std::size_t, std::size_t) override {}
  bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }

  std::size_t& Left() { return in_rule_ ? rule_bytes_ : bytes_; }

  std::size_t steps_;
  std::size_t bytes_;
  std::pmr::monotonic_buffer_resource memory_;
  bool in_rule_ = false;
  bool rehoming_ = false;  // copies are charged even past the limit, since they are no larger than what they copy
  std::size_t rule_bytes_ = 0;
  std::size_t rule_allowance_ = 0;
  RuleBlocks rule_blocks_;
  std::pmr::monotonic_buffer_resource rule_memory_{&rule_blocks_};
};

// Throws the Fault of a value that is not of the alternative `expected` of Value.
[[noreturn]] void ThrowTypeMismatch(std::size_t expected, const Value& value);

// The value held as a T. Inline, since a script reads values at almost every step.
template <class T>
T Held(const Value& value) {
  if (const T* held = value.If<T>()) return *held;
  ThrowTypeMismatch(Value(T{}).index(), value);
}

// These throw Fault for a value of another type. An integer serves as a float, and a text in date form as a moment.
inline bool AsBoolean(const Value& value) { return Held<bool>(value); }
inline Integer AsInteger(const Value& value) { return Held<Integer>(value); }
Decimal AsDecimal(const Value& value);
inline Text AsText(const Value& value) { return Held<Text>(value); }
Moment AsMoment(const Value& value);
inline List& AsList(const Value& value) { return *Held<List*>(value); }
inline Array& AsArray(const Value& value) { return *Held<Array*>(value); }

// The value with which a variable starts.
Value InitialValue(const Type& type, Budget& budget);
// Convert for a value that is not already what a variable of `type` holds.
Value ConvertOther(const Value& value, const Type& type, Budget& budget);

// What a variable of `type` holds after `value` is assigned to it; an array is copied. Inline for an integer or a
// text assigned as such, as counters and fields nearly always are.
inline Value Convert(const Value& value, const Type& type, Budget& budget) {
  if ((type.kind == Type::Kind::kInteger && value.If<Integer>()) ||
      (type.kind == Type::Kind::kText && value.If<Text>()))
    return value;
  return ConvertOther(value, type, budget);
}

// The place of `index` among `size` entries numbered from `low`. Throws Fault when there is none.
std::size_t CheckedIndex(Integer index, Integer low, std::size_t size);

// The start of a text in quotes, for an error message.
std::string Quoted(Text text);

}  // namespace kmr::engine
