/*
 * Cuts a script into tokens, following include directives and setting each rule apart. Open texts
 * form a stack of files: an include is pushed by SkipComment and popped by SkipToToken when it is
 * used up, while a rule is pushed by EnterRule and stays until LeaveRule. Next first skips blanks
 * and comments, where the size limits are checked, and then reads one token from the text on top.
 * Texts are viewed and not copied, so the sources must outlive the lexer and the spellings of its
 * tokens.
 */
#include "backends/engine/script/Lexer.h"

#include <algorithm>
#include <charconv>

#include "platform/runtime/Encoding.h"
#include "platform/runtime/Text.h"

namespace kmr::engine {

using namespace platform;

namespace {

constexpr std::size_t kDeepestInclude = 16;
// The script apart from its rules, with what it includes, and each rule: a rule is bounded on its own, so that rules
// which each fit never stop a validation together.
constexpr std::size_t kLargestScript = 16 << 20;
constexpr std::size_t kLargestRule = 1 << 20;
constexpr std::size_t kPriceOfAFile = 4096;  // so that including small files over and over ends too

constexpr std::string_view kKeywords[] = {"and",    "array", "begin", "case",  "const",     "div",     "do",
                                          "downto", "else",  "end",   "for",   "function",  "if",      "in",
                                          "mod",    "not",   "of",    "or",    "procedure", "program", "repeat",
                                          "then",   "to",    "type",  "until", "var",       "while",   "xor"};
// A symbol comes before any shorter one that it starts with, since Next takes the first match:
// `:=` must not be read as `:`.
constexpr std::string_view kSymbols[] = {":=", "<>", "<=", ">=", "..", "+", "-", "*", "/", "=",
                                         "<",  ">",  "(",  ")",  "[",  "]", ",", ";", ":", "."};

struct CommentForm {
  std::string_view opening;
  std::string_view closing;
};
constexpr CommentForm kComments[] = {{"//", "\n"}, {"{", "}"}, {"(*", "*)"}};

bool IsNamePart(char c) { return IsLetterOrDigit(c) || c == '_'; }

constexpr std::string_view kRuleDirective = "{$REGRA ";

}  // namespace

Lexer::Lexer(Source script, IncludeReader read_include) : read_include_(std::move(read_include)), script_(script.text) {
  files_.push_back({script.text, {script.name}});
}

// Counts the part of the script read so far and the whole of each file entered, less the rules cut
// out of the script. With 300 bytes read, 200 of them in rules, and no includes, it gives 100.
std::size_t Lexer::BytesEntered() const {
  return bytes_entered_ + (script_.size() - files_.front().rest.size()) - rule_bytes_;
}

void Lexer::Enter(Source source) {
  // The script itself is one of files_, so sixteen includes may be open inside each other.
  if (files_.size() > kDeepestInclude) throw Fault("limite de inclusões aninhadas excedido");
  bytes_entered_ += source.text.size() + kPriceOfAFile;
  files_.push_back({source.text, {source.name}});
}

// All reading goes through here, which keeps the line number right. A count beyond the end takes
// what is left, so npos takes everything.
std::string_view Lexer::Take(std::size_t count) {
  File& file = files_.back();
  const std::string_view taken = file.rest.substr(0, count);
  file.rest.remove_prefix(taken.size());
  file.position.line += static_cast<int>(std::ranges::count(taken, '\n'));
  return taken;
}

std::string_view Lexer::TakeWhile(bool (*belongs)(char)) {
  const std::string_view rest = Rest();
  return Take(static_cast<std::size_t>(std::ranges::find_if_not(rest, belongs) - rest.begin()));
}

bool Lexer::SkipComment() {
  // The directive starts with `{` and would pass for a comment. Inside a rule it is one.
  if (!InRule() && Rest().starts_with(kRuleDirective)) return false;
  for (const auto& [opening, closing] : kComments) {
    if (!Rest().starts_with(opening)) continue;
    // The search starts after the opening, so that `(*)` does not close itself.
    const std::size_t end = Rest().find(closing, opening.size());
    // Only a line comment may end with the text instead of its closing mark.
    if (end == std::string_view::npos && closing != "\n") throw Fault("comentário não terminado");
    const std::string_view comment = Take(end);
    // Taken before Enter, after which Take would read from the included file.
    Take(closing.size());
    if (comment.starts_with("{$I ") || comment.starts_with("{$i ")) {
      if (std::ranges::any_of(files_, &File::is_rule)) throw Fault("uma regra não pode incluir arquivos");
      Enter(read_include_(TrimView(comment.substr(4))));
    }
    return true;
  }
  return false;
}

void Lexer::SkipToToken() {
  for (;;) {
    // Checked on every round, so that files which only include each other run into it without
    // yielding a token.
    if (BytesEntered() > kLargestScript) throw Fault("limite de tamanho do script excedido (16 MB sem as regras)");
    if (InRule() && files_.back().rest.size() > kLargestRule)
      throw Fault("limite de tamanho da regra excedido (1 MB por regra)");
    TakeWhile(IsBlank);
    // A finished rule is not popped, so Next keeps giving the empty token at its end until
    // LeaveRule.
    if (Rest().empty() && files_.size() > 1 && !InRule())
      files_.pop_back();
    else if (!SkipComment())
      return;
  }
}

// Quoted runs and #codes that touch make one text; two touching runs have a quote between them.
std::string Lexer::ReadText() {
  std::string text;
  while (Rest().starts_with('\'') || Rest().starts_with('#')) {
    if (Take(1) == "#") {
      const std::string_view digits = TakeWhile(IsDigit);
      std::uint16_t code = 0;
      // Fails for a `#` without digits and for a code above 65535.
      if (std::from_chars(digits.begin(), digits.end(), code).ec != std::errc())
        throw Fault("código de caractere incorreto");
      AppendCharacter(text, code);
      continue;
    }
    text += TakeWhile([](char c) { return c != '\'' && c != '\n'; });
    // A text has to close on its own line, as the run stops at a line feed.
    if (!Rest().starts_with('\'')) throw Fault("texto não terminado");
    Take(1);
    // In 'it''s' the first run gives `it`, the touching quote adds one, and the next round reads
    // `s`.
    if (Rest().starts_with('\'')) text += '\'';
  }
  return text;
}

// Reads a directive such as `{$REGRA 7 2 'x'}`, with the handle, the number of lines and a text.
// It then moves that many lines into a file of their own, so that an unclosed comment or text in
// the rule cannot run into what follows.
Token Lexer::EnterRule() {
  const std::string_view start = Rest();
  Take(kRuleDirective.size());
  const auto number = [this] {
    TakeWhile(IsBlank);
    const std::string_view digits = TakeWhile(IsDigit);
    int value = 0;
    if (std::from_chars(digits.begin(), digits.end(), value).ec != std::errc())
      throw Fault("diretiva de regra incorreta");
    return value;
  };
  // The handle passes through an int, so `007` becomes `7`.
  Token token{.kind = Token::Kind::kRule, .handle = std::to_string(number())};
  int lines = number();
  TakeWhile(IsBlank);
  if (lines < 1 || !Rest().starts_with('\'')) throw Fault("diretiva de regra incorreta");
  token.text = ReadText();
  TakeWhile(IsBlank);
  if (!Rest().starts_with('}')) throw Fault("diretiva de regra incorreta");
  Take(1);
  // Measured before the rule is taken, so the spelling covers the directive alone.
  token.spelling = start.substr(0, start.size() - Rest().size());

  // The rule ends before the line feed that closes its last line.
  std::size_t end = std::string_view::npos;
  // The first line is what follows the `}`, even if that is empty. If the text runs out of lines,
  // npos makes the rule take all the rest.
  for (std::size_t from = 0; lines > 0; --lines, from = end + 1) {
    end = Rest().find('\n', from);
    if (end == std::string_view::npos) break;
  }
  // Read before Take moves the line on, so that the rule keeps its place in the file around it.
  const Position position = Where();
  const bool in_script = files_.size() == 1;
  const std::string_view rule = Take(end);
  if (in_script) rule_bytes_ += rule.size();
  files_.push_back({rule, position, true});
  return token;
}

// Drops what is left of the rule, so reading can go on behind it even after a fault within. Call
// it only with a rule open, since otherwise the open includes are dropped.
void Lexer::LeaveRule() {
  while (files_.size() > 1 && !files_.back().is_rule) files_.pop_back();
  if (InRule()) files_.pop_back();
}

Token Lexer::Next() {
  SkipToToken();
  const std::string_view start = Rest();
  const auto taken = [&] { return start.substr(0, start.size() - Rest().size()); };
  if (start.empty()) return {};
  if (!InRule() && start.starts_with(kRuleDirective)) return EnterRule();

  if (IsDigit(start[0])) {
    TakeWhile(IsDigit);
    // A point belongs to the number only when a digit follows, so `1..5` gives `1`, `..` and `5`.
    if (Rest().size() > 1 && Rest()[0] == '.' && IsDigit(Rest()[1])) {
      Take(1);
      TakeWhile(IsDigit);
    }
    return {Token::Kind::kNumber, std::string(taken()), taken()};
  }
  if (IsNamePart(start[0])) {
    // Names are lowered, so that they and the keywords match in any case; the spelling keeps the
    // letters as written. Keywords come out as symbols, like the punctuation.
    std::string name = LowerCase(TakeWhile(IsNamePart));
    const bool reserved = std::ranges::find(kKeywords, name) != std::end(kKeywords);
    return {reserved ? Token::Kind::kSymbol : Token::Kind::kName, std::move(name), taken()};
  }
  if (start[0] == '\'' || start[0] == '#') {
    std::string text = ReadText();
    return {Token::Kind::kText, std::move(text), taken()};
  }
  for (const std::string_view symbol : kSymbols)
    if (start.starts_with(symbol)) return {Token::Kind::kSymbol, std::string(symbol), Take(symbol.size())};
  throw Fault("caractere inesperado '" + LeftStr(start, 1) + "'");
}

}  // namespace kmr::engine
