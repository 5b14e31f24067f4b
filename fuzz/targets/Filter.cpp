// Filters, column lists and orders: whatever the text, the SQL holds only our own words, and values only as parameters.

#include "fuzz/Target.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"
#include "platform/sql/Clauses.h"

namespace kmr::fuzz {
namespace {

using namespace platform;

void RequireKnownWords(std::string_view sql) {
  static const Regex kKnown(R"(CAST\(\? AS (BIGINT|DOUBLE PRECISION|DATE|TIMESTAMP|VARCHAR\(\d+\))\)|[ (),<>=!]|)"
                            R"(\b(HANDLE|NOME|VIGOR|CRIACAO|AND|OR|NOT|LIKE|IN|LOWER|UPPER|DESC)\b)");
  Require(kKnown.Replace(sql, "").empty(), "the SQL holds only known words", sql);
}

// It is put in parentheses beside other conditions, and must not get out of them.
void RequireBalanced(std::string_view sql) {
  int depth = 0;
  for (const char c : sql) {
    if (c == '(') ++depth;
    if (c == ')') Require(--depth >= 0, "no parenthesis closes before it opens", sql);
  }
  Require(depth == 0, "every parenthesis closes", sql);
}

class FilterTarget : public Target {
 public:
  Inputs Seeds() const override { return ReadSeeds({"fuzz/seeds/filter"}); }

  bool Run(std::string_view input) override {
    bool taken = false;
    for (const FilterGrammar grammar : {FilterGrammar::kComparisons, FilterGrammar::kFull}) {
      taken |= Accepts(input, [&] {
        const SqlCondition condition = ParseFilter(input, columns_, grammar);
        RequireKnownWords(condition.sql);
        RequireBalanced(condition.sql);
        Require(CountOccurrences(condition.sql, "?") == condition.parameters.size(), "one value per ?", condition.sql);
      });
    }
    Accepts(input, [&] { RequireKnownWords(Join(ParseColumnList(input, columns_), ",")); });
    Accepts(input, [&] { RequireKnownWords(ParseOrder(input, columns_)); });
    return taken;
  }

 private:
  const std::vector<SqlColumn> columns_ = {{"HANDLE", SqlType::kNumber},
                                           {"NOME", SqlType::kText},
                                           {"VIGOR", SqlType::kDate},
                                           {"CRIACAO", SqlType::kTimestamp}};
};

}  // namespace

std::unique_ptr<Target> MakeTarget() { return std::make_unique<FilterTarget>(); }

}  // namespace kmr::fuzz
