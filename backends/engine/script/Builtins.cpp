/*
 * Holds the functions that a rules script can call on the note, the tax table, arrays and string
 * lists, and finds any built-in by name. Each table entry joins a script name and an argument
 * count to a C++ function, which takes its arguments from the Invocation and returns a Value. Work
 * and memory that grow with the script's data are charged to the call's budget. In names that
 * begin with a dot, argument 0 is the list itself.
 */
#include "backends/engine/script/Builtins.h"

#include <algorithm>

#include "backends/engine/script/Operators.h"
#include "platform/runtime/IniFile.h"
#include "platform/runtime/Text.h"

namespace kmr::engine {

using namespace platform;

namespace {

using Call = const Invocation&;

// A missing field reads as "", which a script cannot tell from an empty text; FieldExists makes
// that distinction.
template <Origin kOrigin>
Value FieldText(Call call) {
  return call.note.First(kOrigin, call.TextAt(0), call.budget).value_or("");
}

template <Origin kOrigin>
Value FieldAmount(Call call) {
  return NoteReader::Amount(AsText(FieldText<kOrigin>(call)));
}

template <Origin kOrigin>
Value FieldExists(Call call) {
  return call.note.First(kOrigin, call.TextAt(0), call.budget).has_value();
}

template <Origin kOrigin>
Value FieldSum(Call call) {
  return call.note.All(kOrigin, call.TextAt(0), call.budget).sum;
}

template <Origin kOrigin>
Value FieldCount(Call call) {
  return call.note.All(kOrigin, call.TextAt(0), call.budget).count;
}

template <Origin kOrigin>
Value CurrentNumber(Call call) {
  return static_cast<Integer>(call.note.Number(kOrigin));
}

// The second argument may be an array, a string list or a text with entries parted by commas or
// semicolons. For "1, 2;3" the entries are "1", "2" and "3", trimmed before they are compared. An
// empty text has no entries, so nothing is listed in it.
bool IsListed(Call call) {
  const auto equals = [&](const Value& entry) {
    call.budget.Spend(1);
    return Compare(Operator::kEqual, call.arguments[0], entry, call.budget);
  };
  const Value& list = call.arguments[1];
  if (list.If<Array*>()) return std::ranges::any_of(AsArray(list).items, equals);
  if (list.If<List*>()) return std::ranges::any_of(AsList(list), equals);
  for (Text rest = AsText(list); !rest.empty();) {
    const Text entry = rest.substr(0, rest.find_first_of(",;"));
    if (equals(TrimView(entry))) return true;
    // The last entry has no separator after it, so size + 1 would run past the end; min stops
    // that.
    rest.remove_prefix(std::min(entry.size() + 1, rest.size()));
  }
  return false;
}

// Both limits count, and the time of day is dropped from all three moments, so 23:59 on the last
// day is still inside.
Value IsBetweenDays(Call call) {
  const auto day = [&](std::size_t i) { return call.MomentAt(i).days.Truncated(); };
  return day(1) <= day(0) && day(0) <= day(2);
}

Decimal Rate(Call call, Text origin, Text key) {
  const IniFile& table = call.surroundings.tax_table;
  if (const auto rate = table.Find(origin, key)) return NoteReader::Amount(*rate);
  // A pair missing from a filled table has rate zero. A table without sections is a fault instead,
  // since otherwise each lookup would quietly give zero.
  if (table.Sections().empty()) throw Fault("a tabela de alíquotas não foi encontrada ou está vazia");
  return {};
}

Value InterstateRate(Call call) { return Rate(call, call.TextAt(0), call.TextAt(1)); }

// The "Importado" rate of the origin applies only where the ordinary rate between the two places
// is not zero; elsewhere the result is zero.
Value ImportedGoodsRate(Call call) {
  const bool interstate = Rate(call, call.TextAt(0), call.TextAt(1)) != Decimal();
  return interstate ? Rate(call, call.TextAt(0), "Importado") : Decimal();
}

constexpr Builtin kRules[] = {
    {"Campo", 1, FieldText<Origin::kNote>},
    {"CampoItem", 1, FieldText<Origin::kItem>},
    {"CampoRef", 1, FieldText<Origin::kReference>},
    {"Valor", 1, FieldAmount<Origin::kNote>},
    {"ValorItem", 1, FieldAmount<Origin::kItem>},
    {"ValorRef", 1, FieldAmount<Origin::kReference>},
    {"Existe", 1, FieldExists<Origin::kNote>},
    {"ExisteItem", 1, FieldExists<Origin::kItem>},
    {"ExisteRef", 1, FieldExists<Origin::kReference>},
    {"Soma", 1, FieldSum<Origin::kNote>},
    {"SomaItem", 1, FieldSum<Origin::kItem>},
    {"Quantidade", 1, FieldCount<Origin::kNote>},
    {"QuantidadeItem", 1, FieldCount<Origin::kItem>},
    {"NumeroItem", 0, CurrentNumber<Origin::kItem>},
    {"NumeroRef", 0, CurrentNumber<Origin::kReference>},
    {"AliquotaICMS", 2, InterstateRate},
    {"AliquotaICMSImportado", 2, ImportedGoodsRate},
    {"ExisteEm", 2, [](Call call) -> Value { return IsListed(call); }},
    {"NaoExisteEm", 2, [](Call call) -> Value { return !IsListed(call); }},
    {.name = "BetweenDateTime", .arguments = 3, .run = IsBetweenDays, .reads_moments = true},
    {"OutputDebugString", 1, [](Call) { return Value(); }},
};

Value Join(Call call) {
  std::string text;
  // Every line gets a CR LF, the last one too: "a" and "b" give "a", CR LF, "b", CR LF. The size
  // is checked at each line, so an oversized text stops early instead of being built in full.
  for (const Text line : call.ListAt(0)) Budget::CheckTextSize(text.append(line).append(kCrLf).size());
  return call.budget.Keep(text);
}

Value AddLine(Call call) {
  List& list = call.ListAt(0);
  // A copy, so that the memory budget also bounds the answer that the list becomes.
  list.push_back(call.budget.Keep(call.TextAt(1)));
  // The index of the new line, counted from 0.
  return std::ssize(list) - 1;
}

Value DeleteLine(Call call) {
  List& list = call.ListAt(0);
  // Erasing shifts the lines that follow, so the charge grows with the length of the list.
  call.budget.Spend(list.size());
  list.erase(list.begin() + static_cast<Integer>(CheckedIndex(call.IntegerAt(1), 0, list.size())));
  return {};
}

Value ClearLines(Call call) {
  call.ListAt(0).clear();
  return {};
}

// Gives the index of the first match, or -1. Each line looked at is charged by its length as well,
// so searching long lines costs more.
Value IndexOfLine(Call call) {
  const List& list = call.ListAt(0);
  const auto found = std::ranges::find_if(list, [&](Text line) {
    call.budget.Spend(1);
    call.budget.SpendOn(line);
    return SameText(line, call.TextAt(1));
  });
  return found == list.end() ? -1 : found - list.begin();
}

Value LengthOf(Call call) {
  const Value& value = call.arguments[0];
  return static_cast<Integer>(value.If<Array*>() ? AsArray(value).items.size() : Length(AsText(value)));
}

Value HighIndex(Call call) {
  const Array& array = AsArray(call.arguments[0]);
  // Signed arithmetic lets an empty array give Low - 1, so a loop from Low to High does not run.
  // With Low 0, three items give 2 and none give -1.
  return array.Low() + (std::ssize(array.items) - 1);
}

// Makes a new array and puts it in the variable, so another variable that holds the old array
// keeps its old length. Going from 3 items to 5 copies three and gives the last two their initial
// value; a negative length counts as 0.
Value SetLength(Call call) {
  const Array& old = AsArray(call.VariableAt(0));
  if (old.type->fixed_size) throw Fault("o array tem tamanho fixo");
  Array* resized = call.budget.NewArray(old.type, static_cast<std::size_t>(std::max<Integer>(call.IntegerAt(1), 0)));
  for (std::size_t i = 0; i < resized->items.size(); ++i)
    resized->items[i] = i < old.items.size() ? old.items[i] : InitialValue(*old.type->element, call.budget);
  call.VariableAt(0) = resized;
  return {};
}

constexpr Builtin kCollections[] = {
    {"Length", 1, LengthOf},
    {"Low", 1, [](Call call) -> Value { return AsArray(call.arguments[0]).Low(); }},
    {"High", 1, HighIndex},
    {.name = "SetLength", .arguments = 2, .run = SetLength, .var_argument = 0},
    {"TStringList.Create", 0, [](Call call) -> Value { return call.budget.NewList(); }},
    {".Add", 2, AddLine},
    {".Delete", 2, DeleteLine},
    {".Clear", 1, ClearLines},
    {".Count", 1, [](Call call) -> Value { return std::ssize(call.ListAt(0)); }},
    {".IndexOf", 2, IndexOfLine},
    {".Text", 1, Join},
    {".Free", 1, [](Call) { return Value(); }},
};

}  // namespace

// The tables are searched in this order and the first match wins, so a name in an earlier table
// hides the same name in a later one. The result is null for an unknown name.
const Builtin* FindBuiltin(std::string_view name) {
  const std::span<const Builtin> tables[] = {kRules, kCollections, TextBuiltins(), NumberBuiltins(), DateBuiltins()};
  for (const auto table : tables)
    for (const Builtin& builtin : table)
      if (SameText(builtin.name, name)) return &builtin;
  return nullptr;
}

}  // namespace kmr::engine
