/*
 * Provides the text functions that scripts can call, as a table of Builtin entries handed out by
 * TextBuiltins. Each function reads its arguments through the Invocation and puts new text into
 * the run's Budget, since a Value only refers to its text. Those whose work grows with their input
 * also spend steps.
 */
#include <algorithm>

#include "backends/engine/script/Builtins.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::engine {

using namespace platform;

namespace {

using Call = const Invocation&;

// A position or a count, clamped to what any text can have.
std::ptrdiff_t Extent(Call call, std::size_t i) {
  // The upper bound is one more than the longest text, so a position past the end stays past it.
  // Sums of two such values, as in Delete, cannot overflow either, even when a script passes the
  // largest integer as a count.
  return std::clamp<Integer>(call.IntegerAt(i), 0, Budget::kLongestText + 1);
}

// The worst case of a search.
void SpendOnSearch(Call call, Text text, Text part) { call.budget.Spend(text.size() * part.size() / 256); }

template <std::string (*kChange)(std::string_view)>
Value Changed(Call call) {
  return call.budget.Keep(kChange(call.TextAt(0)));
}

Value PositionOf(Call call) {
  // In Pos the part comes first and the text second, the reverse of what SpendOnSearch takes.
  SpendOnSearch(call, call.TextAt(1), call.TextAt(0));
  return static_cast<Integer>(Pos(call.TextAt(0), call.TextAt(1)));
}

Value Repeated(Call call) {
  const std::string character = LeftStr(call.TextAt(0), 1);
  std::string text;
  for (std::ptrdiff_t count = Extent(call, 1); count > 0; --count) text += character;
  call.budget.Spend(static_cast<std::size_t>(Extent(call, 1)) / 16);
  return call.budget.Keep(text);
}

Value Replaced(Call call) {
  Integer flags = 0;
  for (const Value& flag : AsArray(call.arguments[3]).items) flags |= AsInteger(flag);
  call.budget.Spend(AsArray(call.arguments[3]).items.size());
  const Text part = call.TextAt(1);
  Text rest = call.TextAt(0);
  SpendOnSearch(call, rest, part);
  std::string text;
  // Only `rest` is searched, never what was already written, so replacing 'a' with 'aa' ends.
  // Without kReplaceAll, 'a-b-c' with '-' turned into '+' leaves 'a+' in `text` and 'b-c' in
  // `rest`, which Keep joins. An empty part skips the loop and the text comes back unchanged.
  while (!part.empty()) {
    const std::size_t found = flags & kIgnoreCase ? FindText(rest, part) : rest.find(part);
    if (found == kNotFound) break;
    // Checked at each replacement, so that a growing result stops soon after passing the limit.
    Budget::CheckTextSize(text.append(rest, 0, found).append(call.TextAt(2)).size());
    rest.remove_prefix(found + part.size());
    if (!(flags & kReplaceAll)) break;
  }
  return call.budget.Keep(text, rest);
}

Value DeleteCharacters(Call call) {
  const Text text = AsText(call.VariableAt(0));
  const std::ptrdiff_t index = Extent(call, 1);
  call.budget.SpendOn(text);
  // Deleting 3 characters from position 2 of 'abcdef' joins 'a' with what starts at position 5,
  // 'ef'. A position of zero or less changes nothing.
  if (index > 0) call.VariableAt(0) = call.budget.Keep(LeftStr(text, index - 1), Copy(text, index + Extent(call, 2)));
  return {};
}

Value InsertText(Call call) {
  const Text text = AsText(call.VariableAt(1));
  const std::string before = LeftStr(text, Extent(call, 2) - 1);
  // Inserting 'X' at position 3 of 'abc' joins 'ab', 'X' and 'c'. The remainder is cut by the size
  // of `before` in bytes, which cannot exceed that of the text it was taken from.
  call.VariableAt(1) = call.budget.Keep(Concat(before, call.TextAt(0)), text.substr(before.size()));
  return {};
}

Value CharacterCode(Call call) {
  if (call.TextAt(0).empty()) throw Fault("Ord de um texto vazio");
  std::size_t offset = 0;
  return Integer{NextCharacter(call.TextAt(0), offset)};
}

Value CharacterOfCode(Call call) {
  constexpr std::size_t kCodes = 0x10000;
  std::string text;
  AppendCharacter(text, static_cast<char32_t>(CheckedIndex(call.IntegerAt(0), 0, kCodes)));
  return call.budget.Keep(text);
}

Value Formatted(Call call) {
  // Matches a run of four digits after the percent sign, or an overlong specifier: `%999d` passes
  // and `%1000d` does not. This is what makes kWidest a valid starting bound below.
  static const Regex kHugeWidth(R"(%[-:.\d]{0,12}\d{4}|%[-:.\d]{13})");
  constexpr std::size_t kWidest = 999;
  const Text pattern = call.TextAt(0);
  if (kHugeWidth.IsMatch(pattern)) throw Fault("largura grande demais em Format");

  std::vector<FormatArg> values;
  std::size_t longest = kWidest;
  for (const Value& value : AsArray(call.arguments[1]).items) {
    call.budget.Spend(1);
    if (value.If<Integer>())
      values.emplace_back(AsInteger(value));
    else
      values.emplace_back(value.If<Decimal>() ? call.budget.Keep(AsDecimal(value).ToString()) : AsText(value));
    longest = std::max(longest, values.back().text.size());
  }
  // An upper estimate, made before anything is formatted: each percent sign is taken to yield the
  // longest argument or the greatest width. Two signs with short arguments count as 1998.
  Budget::CheckTextSize(longest * CountOccurrences(pattern, "%"));
  return call.budget.Keep(FormatList(pattern, values));
}

// `var_argument` is the zero-based place of the argument that the function overwrites, and must
// agree with the index it passes to VariableAt.
constexpr Builtin kTexts[] = {
    {"Copy", 3,
     [](Call call) -> Value { return call.budget.Keep(Copy(call.TextAt(0), Extent(call, 1), Extent(call, 2))); }},
    {"LeftStr", 2, [](Call call) -> Value { return call.budget.Keep(LeftStr(call.TextAt(0), Extent(call, 1))); }},
    {"RightStr", 2, [](Call call) -> Value { return call.budget.Keep(RightStr(call.TextAt(0), Extent(call, 1))); }},
    {"Pos", 2, PositionOf},
    {"Trim", 1, [](Call call) -> Value { return TrimView(call.TextAt(0)); }},
    {"UpperCase", 1, Changed<UpperCase>},
    {"LowerCase", 1, Changed<LowerCase>},
    {"AnsiUpperCase", 1, Changed<AnsiUpperCase>},
    {"AnsiLowerCase", 1, Changed<AnsiLowerCase>},
    {"SameText", 2, [](Call call) -> Value { return SameText(call.TextAt(0), call.TextAt(1)); }},
    {"StringOfChar", 2, Repeated},
    {"StringReplace", 4, Replaced},
    {.name = "Delete", .arguments = 3, .run = DeleteCharacters, .var_argument = 0},
    {.name = "Insert", .arguments = 3, .run = InsertText, .var_argument = 1},
    {"Ord", 1, CharacterCode},
    {"Chr", 1, CharacterOfCode},
    {"Format", 2, Formatted},
};

}  // namespace

std::span<const Builtin> TextBuiltins() { return kTexts; }

}  // namespace kmr::engine
