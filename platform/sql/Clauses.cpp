/*
 * Turns filters, column lists and sort orders written as text into SQL made of known column names,
 * fixed words and parameter marks. A filter is cut into tokens, which a recursive-descent parser
 * reads once from left to right: expressions consist of terms, terms of predicates, predicates of
 * operands. Each literal is written as a ? with a cast while its value joins the parameter list,
 * so pieces of SQL must be written in the order in which they are joined. Input that does not fit
 * ends in ESqlError.
 */
#include "platform/sql/Clauses.h"

#include <algorithm>

#include "platform/runtime/Encoding.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

// The engine compiles a condition recursively, in the server that serves it.
constexpr int kMaxTerms = 200;
constexpr std::size_t kMaxInList = 1500;  // Firebird's limit

// Text parameters are sized in steps, so that filters that differ only in their values share a prepared statement.
constexpr std::size_t kTextSizeStep = 256;

// Returns the caller's own column, so the SQL gets the name as declared there and not as typed.
const SqlColumn& FindColumn(std::string_view name, std::span<const SqlColumn> columns) {
  const auto found = std::ranges::find_if(columns, [&](const SqlColumn& known) { return SameText(known.name, name); });
  if (found == columns.end()) throw ESqlError(Fmt("Coluna desconhecida: \"%s\".", Excerpt(name)));
  return *found;
}

// An unclosed quote comes out of Tokenize as a lone ', which is neither quoted, a number nor a
// name, and is refused.
bool IsQuoted(std::string_view token) { return token.size() > 1 && token.front() == '\''; }
// A token that starts with a letter is a name even if it ends in a digit, as A1. Tokens are never
// empty, so front and back exist.
bool IsNumber(std::string_view token) { return !IsLetter(token.front()) && IsDigit(token.back()); }

std::vector<std::string_view> Tokenize(std::string_view text) {
  // A doubled quote stays inside its literal, so 'd''água' is one token. The possessive repeats
  // keep an unclosed literal from being retried at shorter lengths. \S comes last, to take alone
  // what nothing else matched.
  static const Regex kToken(R"('(?:[^']++|'')*+'|-?[0-9]+(?:\.[0-9]+)?|[A-Za-z][A-Za-z0-9_]*|<>|!=|<=|>=|\S)");
  if (!IsValidUtf8(text)) throw ESqlError("Filtro inválido: o texto não está em UTF-8.");
  std::vector<std::string_view> tokens;
  for (const RegexMatch& match : kToken.FindAll(text)) tokens.push_back(match[0]);
  return tokens;
}

// Recursive descent, writing the SQL as it goes.
class FilterParser {
 public:
  // The full grammar adds LOWER, UPPER, BETWEEN and IN to comparisons, LIKE, NOT and parentheses.
  FilterParser(std::string_view text, std::span<const SqlColumn> columns, FilterGrammar grammar)
      : tokens_(Tokenize(text)), columns_(columns), full_(grammar == FilterGrammar::kFull) {}

  // Runs once per object, since it uses up the tokens and moves the parameters out. Tokens left
  // over, as the last one of "A = 1)", are refused.
  SqlCondition Parse() {
    std::string sql = Expression();
    if (next_ < tokens_.size()) Refuse();
    return {std::move(sql), std::move(parameters_)};
  }

 private:
  // Kept unwritten until the type is known: in "5 < A" the literal needs the type of A, which is
  // read after it.
  struct Operand {
    std::string_view function;          // empty, LOWER or UPPER
    const SqlColumn* column = nullptr;  // null for a literal
    std::string_view literal;
  };

  // AND and OR bind in SQL as they do here, so one level serves both.
  std::string Expression() {
    std::string sql = Term();
    for (std::string_view word; !(word = AcceptOneOf({"AND", "OR"})).empty();) sql += Concat(" ", word, " ", Term());
    return sql;
  }

  std::string Term() {
    // Each NOT, parenthesis and predicate passes here, so the limit also bounds how deep the
    // parser recurses: "NOT (A = 1)" counts 3.
    if (++terms_ > kMaxTerms) throw ESqlError("O filtro é complexo demais.");
    if (Accept("NOT")) return Concat("NOT (", Term(), ")");
    if (!Accept("(")) return Predicate();
    const std::string inner = Expression();
    Expect(")");
    return Concat("(", inner, ")");
  }

  std::string Predicate() {
    const Operand left = ReadOperand();
    const std::string_view comparison = AcceptOneOf({"=", "<>", "!=", "<", "<=", ">", ">="});
    if (!comparison.empty()) {
      const Operand right = ReadOperand();
      return Compare(left, comparison, right, CommonType({left, right}));
    }
    const bool negated = Accept("NOT");
    // The parentheses hold together a BETWEEN or a long IN, which become comparisons joined by AND
    // or OR. "A NOT LIKE 'x'" turns into NOT around the whole predicate.
    return Concat(negated ? "NOT (" : "(", WordPredicate(left), ")");
  }

  std::string WordPredicate(const Operand& left) {
    // The pattern is bound as text whatever the column's type, since one like '12%' is no number
    // or date.
    if (Accept("LIKE")) return Compare(left, "LIKE", ReadOperand(), SqlType::kText);
    if (full_ && Accept("BETWEEN")) return Range(left);
    if (full_ && left.column && Accept("IN")) return InList(left);
    Refuse();
  }

  std::string Range(const Operand& left) {
    const Operand low = ReadOperand();
    Expect("AND");
    const Operand high = ReadOperand();
    const SqlType type = CommonType({left, low, high});
    // Written ahead of the Concat below, because C++ does not fix the order in which arguments are
    // evaluated and the parameters of this half must come first. A literal on the left is bound
    // twice, once for each half.
    const std::string first = Compare(left, ">=", low, type);
    return Concat(first, " AND ", Compare(left, "<=", high, type));
  }

  std::string InList(const Operand& left) {
    const std::string start = Write(left, left.column->type) + " IN (";
    std::string sql = start;
    Expect("(");
    for (std::size_t count = 1;; ++count) {
      sql += Write(ReadOperand(), left.column->type);
      if (!Accept(",")) break;
      // After value 1500 the list closes and another opens, so 1501 values give two lists joined
      // by OR. `start` can be repeated because it names a column and binds no parameter.
      sql += count % kMaxInList == 0 ? ") OR " + start : ",";
    }
    Expect(")");
    return sql + ")";
  }

  // A literal is bound as the type of the column that it is compared with.
  static SqlType CommonType(std::initializer_list<Operand> operands) {
    for (const Operand& operand : operands) {
      if (operand.column) return operand.column->type;
    }
    // Without a column the first literal decides: in "'a' = 5" both are bound as text.
    return IsQuoted(operands.begin()->literal) ? SqlType::kText : SqlType::kNumber;
  }

  std::string Compare(const Operand& left, std::string_view comparison, const Operand& right, SqlType type) {
    // In a statement of its own for the same reason as in Range: its parameter must precede that
    // of the right side.
    const std::string first = Write(left, type);
    return Concat(first, " ", comparison, " ", Write(right, type));
  }

  Operand ReadOperand() {
    Operand operand;
    if (full_) operand.function = AcceptOneOf({"LOWER", "UPPER"});
    if (!operand.function.empty()) Expect("(");
    if (next_ == tokens_.size()) Refuse();
    const std::string_view token = tokens_[next_];
    if (IsQuoted(token) || IsNumber(token)) {
      operand.literal = token;
    } else if (IsLetter(token.front())) {
      operand.column = &FindColumn(token, columns_);
    } else {
      Refuse();
    }
    // Moves on only once the token is accepted, so that Refuse names the one at fault.
    ++next_;
    if (!operand.function.empty()) Expect(")");
    return operand;
  }

  std::string Write(const Operand& operand, SqlType type) {
    const std::string sql = operand.column ? operand.column->name : Bind(operand.literal, type);
    return operand.function.empty() ? sql : Concat(operand.function, "(", sql, ")");
  }

  std::string Bind(std::string_view literal, SqlType type) {
    // Drops the outer quotes and halves the inner ones: 'd''água' is bound as d'água.
    const std::string value =
        IsQuoted(literal) ? ReplaceAll(literal.substr(1, literal.size() - 2), "''", "'") : std::string(literal);
    parameters_.emplace_back(value);
    switch (type) {
      // 5 is cast to BIGINT and 5.0 to DOUBLE PRECISION.
      case SqlType::kNumber: return Contains(value, ".") ? "CAST(? AS DOUBLE PRECISION)" : "CAST(? AS BIGINT)";
      case SqlType::kDate: return "CAST(? AS DATE)";
      case SqlType::kTimestamp: return "CAST(? AS TIMESTAMP)";
      case SqlType::kText: break;
    }
    const std::size_t length = Length(value);
    if (length > kLongestComparedText) {
      throw ESqlError(Fmt("O filtro compara um texto de %d caracteres, e o banco de dados compara até %d.",
                          static_cast<int>(length), static_cast<int>(kLongestComparedText)));
    }
    // Lengths 0 to 255 give 256 and 256 to 511 give 512, capped at kLongestComparedText, which the
    // check above keeps from falling below the length.
    return Format("CAST(? AS VARCHAR(%d))",
                  std::min((length / kTextSizeStep + 1) * kTextSizeStep, kLongestComparedText));
  }

  bool Accept(std::string_view word) {
    // Tokens are compared whole, so "<" does not take "<=", and a quoted 'AND' keeps its quotes
    // and is no keyword.
    const bool found = next_ < tokens_.size() && SameText(tokens_[next_], word);
    if (found) ++next_;
    return found;
  }

  // The word that was found, or an empty text.
  std::string_view AcceptOneOf(std::initializer_list<std::string_view> words) {
    for (const std::string_view word : words) {
      if (Accept(word)) return word;
    }
    return {};
  }

  void Expect(std::string_view word) {
    if (!Accept(word)) Refuse();
  }

  [[noreturn]] void Refuse() const {
    if (next_ == tokens_.size()) throw ESqlError("Filtro inválido: a expressão está incompleta.");
    throw ESqlError(Fmt("Filtro inválido: \"%s\" não era esperado.", Excerpt(tokens_[next_])));
  }

  const std::vector<std::string_view> tokens_;
  const std::span<const SqlColumn> columns_;
  const bool full_;
  // The first token not yet read; it never passes tokens_.size(), which stands for the end of the
  // filter.
  std::size_t next_ = 0;
  int terms_ = 0;
  // In the order of the ? marks in the SQL, which is what pairs each value with its mark.
  SqlParameters parameters_;
};

}  // namespace

SqlCondition ParseFilter(std::string_view text, std::span<const SqlColumn> columns, FilterGrammar grammar) {
  return FilterParser(text, columns, grammar).Parse();
}

std::vector<std::string> ParseColumnList(std::string_view text, std::span<const SqlColumn> columns) {
  std::vector<std::string> names;
  if (IsOneOf(TrimView(text), {"", "*"})) {
    for (const SqlColumn& column : columns) names.push_back(column.name);
    return names;
  }
  for (const std::string_view piece : Split(text, ",")) {
    const std::string& name = FindColumn(TrimView(piece), columns).name;
    // Declared names are compared, so "a, A" gives one column, at its first place.
    if (std::ranges::find(names, name) == names.end()) names.push_back(name);
  }
  return names;
}

std::string ParseOrder(std::string_view text, std::span<const SqlColumn> columns) {
  static const Regex kDirection(R"((?i)\s(ASC|DESC)\s*$)");
  std::vector<std::string> keys;
  for (const std::string_view piece : Split(text, ",")) {
    const std::string& name = FindColumn(Trim(kDirection.Replace(piece, "")), columns).name;
    // Only DESC is written out; with any other direction, or none, the name stands alone. A column
    // listed twice stays twice.
    keys.push_back(SameText(kDirection.Extract(piece), "DESC") ? name + " DESC" : name);
  }
  return Join(keys, ", ");
}

}  // namespace kmr::platform
