#pragma once

// Turns the filter, column and order texts of a caller into SQL that can do nothing else: names must be among the
// known columns (in any case), and every value becomes a bound parameter. A text that is refused throws ESqlError.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sql/Database.h"

namespace kmr::platform {

// The most characters of a text that a filter may compare: Firebird's longest VARCHAR in UTF-8. A longer quoted text
// is refused.
inline constexpr std::size_t kLongestComparedText = 8191;

enum class FilterGrammar {
  // Columns, numbers and quoted texts; = <> != < <= > >= and [NOT] LIKE; AND, OR, NOT and parentheses.
  kComparisons,
  // Also [NOT] BETWEEN, [NOT] IN, LOWER() and UPPER().
  kFull,
};

struct SqlCondition {
  std::string sql;
  SqlParameters parameters;
};

// The text must be one complete expression, so that putting it in parentheses beside another cannot change that one.
SqlCondition ParseFilter(std::string_view text, std::span<const SqlColumn> columns, FilterGrammar grammar);

// The names in "a, b", each once and as `columns` spells them. An empty text and "*" give all.
std::vector<std::string> ParseColumnList(std::string_view text, std::span<const SqlColumn> columns);

// What follows ORDER BY, from "a, b DESC".
std::string ParseOrder(std::string_view text, std::span<const SqlColumn> columns);

}  // namespace kmr::platform
