#include "backends/engine/script/Value.h"

#include <algorithm>
#include <memory>

#include "backends/engine/script/Moments.h"
#include "platform/runtime/Text.h"

namespace kmr::engine {
namespace {

// In the order of Value's alternatives.
constexpr const char* kTypeNames[] = {"nenhum valor", "booleano", "inteiro", "número",    "texto",
                                      "data",         "lista",    "array",   "referência"};

Array* CopyArray(const Array& source, const Type& type, Budget& budget) {
  if (type.fixed_size && *type.fixed_size != source.items.size()) throw Fault("os arrays têm tamanhos diferentes");
  Array* copy = budget.NewArray(&type, source.items.size());
  std::ranges::transform(source.items, copy->items.begin(),
                         [&](const Value& item) { return Convert(item, *type.element, budget); });
  return copy;
}

}  // namespace

void* Budget::do_allocate(std::size_t bytes, std::size_t alignment) {
  if (bytes > bytes_) throw Fault("limite de memória excedido");
  bytes_ -= bytes;
  return memory_.allocate(std::max<std::size_t>(bytes, 1), alignment);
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

List* Budget::NewList() { return std::pmr::polymorphic_allocator<>(this).new_object<List>(); }

Array* Budget::NewArray(const Type* type, std::size_t size) {
  if (size > bytes_ / sizeof(Value)) throw Fault("limite de memória excedido");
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

Value Convert(const Value& value, const Type& type, Budget& budget) {
  switch (type.kind) {
    case Type::Kind::kBoolean: return AsBoolean(value);
    case Type::Kind::kInteger: return AsInteger(value);
    case Type::Kind::kFloat: return AsDecimal(value);
    case Type::Kind::kText: return AsText(value);
    case Type::Kind::kMoment: return AsMoment(value);
    case Type::Kind::kList: return &AsList(value);
    case Type::Kind::kArray: break;
  }
  return CopyArray(AsArray(value), type, budget);
}

std::size_t CheckedIndex(Integer index, Integer low, std::size_t size) {
  const std::size_t offset = static_cast<std::size_t>(index) - static_cast<std::size_t>(low);
  if (index < low || offset >= size) throw Fault("índice " + std::to_string(index) + " fora dos limites");
  return offset;
}

std::string Quoted(Text text) {
  constexpr std::size_t kShown = 60;
  const std::string shown = platform::LeftStr(text, kShown);
  return "'" + shown + (shown.size() < text.size() ? "...'" : "'");
}

}  // namespace kmr::engine
