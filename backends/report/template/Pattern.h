#pragma once

// The parts of a template that read the data. Constructors throw EReportError on bad syntax.

#include <string>
#include <string_view>
#include <vector>

#include "backends/report/Data.h"
#include "backends/report/template/Masks.h"

namespace kmr::report {

// "A,B|mask|mask": the first of the fields that is not empty once it has gone through the masks.
class Value {
 public:
  Value() = default;
  explicit Value(std::string_view source);

  std::string Read(const Scope& scope) const;

 private:
  std::vector<std::string> fields_;
  std::vector<Mask> masks_;
};

// "value" holds when the value is not empty, and "value=a,b" when it is one of those.
class Condition {
 public:
  Condition(std::string_view source, bool negated);

  bool Holds(const Scope& scope) const;

 private:
  Value value_;
  std::vector<std::string> choices_;
  bool negated_;
};

// A text with "{value}" in it. What stands in square brackets is left out when a value there is empty, and a
// backslash takes the next character as it is.
class Pattern {
 public:
  Pattern() = default;
  explicit Pattern(std::string_view source);

  std::string Fill(const Scope& scope) const;

 private:
  struct Piece {
    std::string literal;
    Value value;
    bool is_value = false;
  };
  struct Run {
    std::vector<Piece> pieces;
    bool optional = false;
  };

  void AppendLiteral(char c);

  std::vector<Run> runs_;
};

}  // namespace kmr::report
