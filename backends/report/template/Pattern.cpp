/*
 * Compiles the small expressions of a template once and evaluates them against a Scope for each
 * record. A Pattern is a list of runs made of literals and Values, and a Condition compares what a
 * Value reads. Syntax errors and unknown masks come up in the constructors, so the reading methods
 * work on parsed parts and change nothing in them.
 */
#include "backends/report/template/Pattern.h"

#include <algorithm>

#include "backends/report/Renderer.h"
#include "platform/runtime/Text.h"

namespace kmr::report {

using namespace platform;

namespace {

std::string ReadField(std::string_view name, const Scope& scope) {
  // Names that begin with "#" here are counters of the scope and not fields of the data.
  if (name == "#page") return std::to_string(scope.page);
  if (name == "#pages") return std::to_string(scope.pages);
  return Trim(scope.Field(name));
}

}  // namespace

// "A, B|nonzero" gives the fields A and B and one mask. Blanks around names are dropped.
Value::Value(std::string_view source) {
  const std::vector<std::string_view> stages = Split(source, "|");
  for (const std::string_view name : Split(stages.front(), ",")) fields_.push_back(Trim(name));
  for (std::size_t i = 1; i < stages.size(); ++i) masks_.push_back(FindMask(TrimView(stages[i])));
}

std::string Value::Read(const Scope& scope) const {
  for (const std::string& field : fields_) {
    std::string value = ReadField(field, scope);
    // The masks run in the order written, before the test for emptiness. With "A,B|nonzero", an A
    // of "0,00" turns empty and B is read instead.
    for (const Mask mask : masks_) value = mask(value);
    if (!value.empty()) return value;
  }
  return {};
}

Condition::Condition(std::string_view source, bool negated) : negated_(negated) {
  const std::size_t equals = source.find('=');
  // Without an equals sign, the position is the largest possible one and substr takes the whole
  // source.
  value_ = Value(source.substr(0, equals));
  if (equals == kNotFound) return;
  for (const std::string_view choice : Split(source.substr(equals + 1), ",")) choices_.push_back(Trim(choice));
}

bool Condition::Holds(const Scope& scope) const {
  const std::string value = value_.Read(scope);
  // The choices are compared with the value after its masks, so they have to be written in the
  // printed form.
  const bool met = choices_.empty() ? !value.empty() : std::ranges::find(choices_, value) != choices_.end();
  return met != negated_;
}

// There is a run from the start, so runs_.back() is valid throughout. Each bracket closes the
// current run and opens another: "a[b]c" gives three, with the middle one optional.
Pattern::Pattern(std::string_view source) : runs_(1) {
  const auto unbalanced = [&] { return EReportError(Fmt("chave ou colchete sem par em \"%s\"", TrimView(source))); };
  for (std::size_t at = 0; at < source.size(); ++at) {
    const char c = source[at];
    if (c == '{') {
      // What stands between braces goes to Value as it is, so brackets and backslashes have no
      // special meaning there.
      const std::size_t end = source.find('}', at);
      if (end == kNotFound) throw unbalanced();
      runs_.back().pieces.push_back({.value = Value(source.substr(at + 1, end - at - 1)), .is_value = true});
      at = end;
    } else if (c == '[' || c == ']') {
      // An opening bracket needs a plain run and a closing one an optional run, which also rules
      // out nested brackets.
      if (runs_.back().optional != (c == ']')) throw unbalanced();
      runs_.push_back({.optional = c == '['});
    } else {
      // A backslash at the very end stands for itself.
      AppendLiteral(c == '\\' && at + 1 < source.size() ? source[++at] : c);
    }
  }
  if (runs_.back().optional) throw unbalanced();
}

void Pattern::AppendLiteral(char c) {
  std::vector<Piece>& pieces = runs_.back().pieces;
  if (pieces.empty() || pieces.back().is_value) pieces.emplace_back();
  pieces.back().literal += c;
}

std::string Pattern::Fill(const Scope& scope) const {
  std::string text;
  for (const Run& run : runs_) {
    const std::size_t start = text.size();
    for (const Piece& piece : run.pieces) {
      const std::string filled = piece.is_value ? piece.value.Read(scope) : piece.literal;
      // Literals are never empty, so an empty value is what drops a run. Cutting back to its start
      // also removes what the run has already added, and the loop goes on with the next run.
      if (run.optional && filled.empty()) {
        text.resize(start);
        break;
      }
      text += filled;
    }
  }
  return text;
}

}  // namespace kmr::report
