/*
 * Manages the memory behind script values and converts values between types. A Budget hands out
 * memory from one of two buffers, the note's or that of the rule under way, and charges the
 * matching allowance. When a rule ends, Rehoming moves what the kept values still refer to into
 * the note's buffer, and only then is the rule's released. The conversions use the same Budget,
 * because an array is copied on assignment while a list is shared.
 */
#include "backends/engine/script/Value.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>

#include "backends/engine/script/Moments.h"
#include "platform/runtime/Text.h"

namespace kmr::engine {
namespace {

// In the order of Value's alternatives.
constexpr const char* kTypeNames[] = {"nenhum valor", "booleano", "inteiro", "número",    "texto",
                                      "data",         "lista",    "array",   "referência"};

// Items pass through Convert, so nested arrays are copied in depth and each item takes the
// target's element type. A type without a fixed size accepts any length.
Array* CopyArray(const Array& source, const Type& type, Budget& budget) {
  if (type.fixed_size && *type.fixed_size != source.items.size()) throw Fault("os arrays têm tamanhos diferentes");
  Array* copy = budget.NewArray(&type, source.items.size());
  std::ranges::transform(source.items, copy->items.begin(),
                         [&](const Value& item) { return Convert(item, *type.element, budget); });
  return copy;
}

}  // namespace

bool RuleBlocks::Hold(const void* data) const {
  const auto* const byte = static_cast<const char*>(data);
  return std::ranges::any_of(blocks_, [&](std::span<const char> block) {
    // std::less orders pointers into unrelated blocks, for which the built-in operator promises no
    // consistent result. The end of a block is not part of it.
    return !std::less<>()(byte, block.data()) && std::less<>()(byte, block.data() + block.size());
  });
}

void* RuleBlocks::do_allocate(std::size_t bytes, std::size_t alignment) {
  void* const block = std::pmr::new_delete_resource()->allocate(bytes, alignment);
  blocks_.emplace_back(static_cast<const char*>(block), bytes);
  return block;
}

void RuleBlocks::do_deallocate(void* block, std::size_t bytes, std::size_t alignment) {
  std::erase_if(blocks_, [&](std::span<const char> held) { return held.data() == block; });
  std::pmr::new_delete_resource()->deallocate(block, bytes, alignment);
}

void* Budget::do_allocate(std::size_t bytes, std::size_t alignment) {
  std::size_t& left = Left();
  if (bytes > left && !rehoming_) throw Fault("limite de memória excedido");
  // While rehoming, a request may exceed what is left. Taking the smaller amount stops the
  // unsigned count at zero instead of wrapping round.
  left -= std::min(bytes, left);
  // At least one byte is requested, so even an empty text gets an address within a block, where
  // RuleBlocks can recognise it.
  return (in_rule_ ? rule_memory_ : memory_).allocate(std::max<std::size_t>(bytes, 1), alignment);
}

// Copies what a rule's values hold in its memory into the note's. A text, list or array that several values share is
// copied once, so that the copies take no more than the rule did; and of a list that was there before the rule, only
// the lines at its end can be the rule's, since lines are only added at the end.
class Budget::Rehoming {
 public:
  explicit Rehoming(Budget& budget) : budget_(budget) {}

  void Move(Value& value) {
    if (const Text* text = value.If<Text>()) {
      value = Moved(*text);
    } else if (List* const* list = value.If<List*>()) {
      value = Moved(**list);
    } else if (Array* const* array = value.If<Array*>()) {
      value = Moved(**array);
    }
  }

 private:
  bool RulesOwn(const void* data) const { return budget_.rule_blocks_.Hold(data); }

  Text Moved(Text text) {
    if (!RulesOwn(text.data())) return text;
    // The key is the start and the length, so two views that begin together but differ in length
    // are separate entries.
    const auto [copy, is_new] = texts_.try_emplace({text.data(), text.size()});
    if (is_new) copy->second = budget_.Keep(text);
    return copy->second;
  }

  List* Moved(List& list) {
    if (RulesOwn(&list)) {
      List*& copy = lists_[&list];
      if (!copy) {
        copy = budget_.NewList();
        copy->reserve(list.capacity());
        for (const Text line : list) copy->push_back(Moved(line));
      }
      return copy;
    }
    // The list itself belongs to the note, but its array of lines was reallocated when it grew
    // during the rule. The new array comes from the note's memory, since EndRule has already
    // cleared `in_rule_`, and the move hands it over because both lists use the same allocator.
    if (RulesOwn(list.data())) {
      List lines(list.get_allocator());
      lines.reserve(list.capacity());
      lines.assign(list.begin(), list.end());
      list = std::move(lines);
    }
    for (auto line = list.rbegin(); line != list.rend() && RulesOwn(line->data()); ++line) *line = Moved(*line);
    return &list;
  }

  Array* Moved(Array& array) {
    Array* target = &array;
    if (RulesOwn(&array)) {
      Array*& copy = arrays_[&array];
      if (copy) return copy;
      target = copy = budget_.NewArray(array.type, array.items.size());
      std::ranges::copy(array.items, target->items.begin());
    }
    // An array that predates the rule is walked as well, since the rule may have stored its own
    // values in it.
    for (Value& item : target->items) Move(item);
    return target;
  }

  Budget& budget_;
  std::map<std::pair<const char*, std::size_t>, Text> texts_;
  std::unordered_map<const List*, List*> lists_;
  std::unordered_map<const Array*, Array*> arrays_;
};

bool Budget::StartRule() {
  if (in_rule_) return false;
  in_rule_ = true;
  // The rule's allowance is a copy of what the note has left. With 1000 bytes left, a rule that
  // uses 300 leaves the note at 1000, less whatever EndRule copies.
  rule_bytes_ = rule_allowance_ = bytes_;
  return true;
}

void Budget::EndRule(std::initializer_list<std::span<Value>> kept) {
  // Cleared first, so that the copies are taken from the note's memory and charged to it.
  in_rule_ = false;
  // An untouched allowance means that the rule took no memory that was charged, so there is
  // nothing to move.
  if (rule_bytes_ == rule_allowance_) return;
  rehoming_ = true;
  Rehoming rehoming(*this);
  for (const std::span<Value> values : kept)
    for (Value& value : values) rehoming.Move(value);
  rehoming_ = false;
  // Must follow the moves: it returns the blocks to RuleBlocks, which forgets them, and whatever
  // still pointed there would dangle.
  rule_memory_.release();
}

Text Budget::KeepForTheNote(Text text) {
  // Switched off for this one copy and restored on both ways out. Otherwise the rest of the rule
  // would draw on the note's memory.
  const bool in_rule = std::exchange(in_rule_, false);
  try {
    const Text kept = Keep(text);
    in_rule_ = in_rule;
    return kept;
  } catch (...) {
    in_rule_ = in_rule;
    throw;
  }
}

void Budget::CheckTextSize(std::size_t size) {
  if (size > kLongestText) throw Fault("limite de tamanho de texto excedido");
}

Text Budget::Keep(Text first, Text second) {
  const std::size_t size = first.size() + second.size();
  CheckTextSize(size);
  char* const start = static_cast<char*>(allocate(size, 1));
  std::ranges::copy(second, std::ranges::copy(first, start).out);
  return {start, size};
}

// The list receives this Budget as its allocator, so its later growth is charged too.
List* Budget::NewList() { return std::pmr::polymorphic_allocator<>(this).new_object<List>(); }

Array* Budget::NewArray(const Type* type, std::size_t size) {
  // Dividing what is left avoids the overflow that multiplying a huge `size` by the item size
  // could cause.
  if (size > Left() / sizeof(Value) && !rehoming_) throw Fault("limite de memória excedido");
  std::pmr::polymorphic_allocator<> allocator(this);
  const std::span<Value> items(allocator.allocate_object<Value>(size), size);
  std::uninitialized_default_construct(items.begin(), items.end());
  return allocator.new_object<Array>(Array{type, items});
}

void ThrowTypeMismatch(std::size_t expected, const Value& value) {
  throw Fault(std::string("tipos incompatíveis: esperado ") + kTypeNames[expected] + ", encontrado " +
              kTypeNames[value.index()]);
}

Decimal AsDecimal(const Value& value) {
  const Integer* integer = value.If<Integer>();
  return integer ? Decimal(*integer) : Held<Decimal>(value);
}

Moment AsMoment(const Value& value) {
  const Text* text = value.If<Text>();
  if (!text) return Held<Moment>(value);
  if (const auto moment = ParseMoment(*text)) return *moment;
  throw Fault(Quoted(*text) + " não é uma data");
}

// A fixed array is filled at once, dimension by dimension, and one without a fixed size starts
// empty. Each list variable or item gets a list of its own.
Value InitialValue(const Type& type, Budget& budget) {
  switch (type.kind) {
    case Type::Kind::kBoolean: return false;
    case Type::Kind::kInteger: return Integer{0};
    case Type::Kind::kFloat: return Decimal();
    case Type::Kind::kText: return Text();
    case Type::Kind::kMoment: return Moment();
    case Type::Kind::kList: return budget.NewList();
    case Type::Kind::kArray: break;
  }
  Array* array = budget.NewArray(&type, type.fixed_size.value_or(0));
  for (Value& item : array->items) item = InitialValue(*type.element, budget);
  return array;
}

Value ConvertOther(const Value& value, const Type& type, Budget& budget) {
  switch (type.kind) {
    case Type::Kind::kBoolean: return AsBoolean(value);
    case Type::Kind::kInteger: return AsInteger(value);
    case Type::Kind::kFloat: return AsDecimal(value);
    case Type::Kind::kText: return AsText(value);
    case Type::Kind::kMoment: return AsMoment(value);
    // Only the pointer is passed on, so after an assignment both variables refer to the same list.
    case Type::Kind::kList: return &AsList(value);
    case Type::Kind::kArray: break;
  }
  return CopyArray(AsArray(value), type, budget);
}

std::size_t CheckedIndex(Integer index, Integer low, std::size_t size) {
  // Subtracting as unsigned is well defined even when the two are too far apart for a signed
  // difference. Index 3 with a low of 1 gives offset 2, and index 0 is refused by the comparison
  // with `low`.
  const std::size_t offset = static_cast<std::size_t>(index) - static_cast<std::size_t>(low);
  if (index < low || offset >= size) throw Fault("índice " + std::to_string(index) + " fora dos limites");
  return offset;
}

std::string Quoted(Text text) {
  constexpr std::size_t kShown = 60;
  const std::string shown = platform::LeftStr(text, kShown);
  // The dots appear only when the text was cut, which the shorter size reveals.
  return "'" + shown + (shown.size() < text.size() ? "...'" : "'");
}

}  // namespace kmr::engine
