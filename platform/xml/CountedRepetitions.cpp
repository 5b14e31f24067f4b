#include "platform/xml/CountedRepetitions.h"

#include <charconv>
#include <limits>
#include <optional>

#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

// Groups and subtracted classes are read by recursion; a pattern nested deeper is left to the library.
constexpr int kDeepestGroup = 200;

struct Malformed {};

constexpr bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The atom repeated from `least` to `most` times without a counter; nothing when that would be too long. The optional
// copies nest, (a(aa?)?)?, so that each step of the matcher has one way on.
std::optional<std::string> WrittenOut(const std::string& atom, std::size_t least, std::size_t most) {
  const std::size_t copies = most == kUnbounded ? least + 1 : most;
  if (least >= kLongestWrittenOut || copies > kLongestWrittenOut / (atom.size() + 3)) return std::nullopt;
  if (most == 0) return "()";
  std::string text;
  for (std::size_t i = 0; i < least; ++i) text += atom;
  if (most == kUnbounded) return Concat(text, atom, "*");
  std::string optional;
  for (std::size_t i = least; i < most; ++i)
    optional = optional.empty() ? atom + "?" : Concat("(", atom, optional, ")?");
  return text + optional;
}

// Reads the pattern once, by the grammar of XSD regular expressions, and copies it with its counted atoms written out.
class Rewriter {
 public:
  explicit Rewriter(std::string_view pattern) : text_(pattern) {}

  std::string Rewritten() {
    std::string rewritten = Branches();
    if (!AtEnd()) throw Malformed{};  // a ")" that opens nothing
    return rewritten;
  }

 private:
  bool AtEnd() const { return at_ == text_.size(); }
  char Next() const { return AtEnd() ? '\0' : text_[at_]; }

  // Up to the ")" that closes the group being read, or the end.
  std::string Branches() {
    std::string rewritten;
    while (!AtEnd() && Next() != ')') {
      if (Next() == '|') {
        rewritten += '|';
        ++at_;
      } else {
        rewritten += Quantified(Atom());
      }
    }
    return rewritten;
  }

  std::string Atom() {
    const std::size_t start = at_;
    switch (Next()) {
      case '(': {
        if (++depth_ > kDeepestGroup) throw Malformed{};
        ++at_;
        std::string inner = Branches();
        if (AtEnd()) throw Malformed{};
        ++at_;
        --depth_;
        return Concat("(", inner, ")");
      }
      case '[': SkipClass(); break;
      case '\\': SkipEscape(); break;
      case '?':
      case '*':
      case '+':
      case '{':
      case '}':
      case ']': throw Malformed{};
      default: SkipCharacter();
    }
    return std::string(text_.substr(start, at_ - start));
  }

  void SkipCharacter() {
    ++at_;
    while (!AtEnd() && IsContinuation(Next())) ++at_;
  }

  void SkipEscape() {
    ++at_;
    if (AtEnd()) throw Malformed{};
    const char kind = Next();
    SkipCharacter();
    if (kind != 'p' && kind != 'P') return;
    const std::size_t close = text_.find('}', at_);
    if (Next() != '{' || close == std::string_view::npos) throw Malformed{};
    at_ = close + 1;
  }

  // A character class, with any subtracted one: [a-z-[aeiou]].
  void SkipClass() {
    if (++depth_ > kDeepestGroup) throw Malformed{};
    ++at_;
    if (Next() == '^') ++at_;
    for (;;) {
      if (AtEnd() || Next() == '[') throw Malformed{};
      if (Next() == ']') {
        ++at_;
        --depth_;
        return;
      }
      if (Next() == '\\') {
        SkipEscape();
      } else if (text_.substr(at_).starts_with("-[")) {
        ++at_;
        SkipClass();
        if (Next() != ']') throw Malformed{};
        ++at_;
        --depth_;
        return;
      } else {
        SkipCharacter();
      }
    }
  }

  std::string Quantified(std::string atom) {
    if (Next() == '?' || Next() == '*' || Next() == '+') return atom + text_[at_++];
    if (Next() != '{') return atom;
    const std::size_t close = text_.find('}', at_);
    if (close == std::string_view::npos) throw Malformed{};
    const std::string_view quantifier = text_.substr(at_, close + 1 - at_);
    at_ = close + 1;
    const std::string_view quantity = quantifier.substr(1, quantifier.size() - 2);
    const std::size_t comma = quantity.find(',');
    const std::size_t least = Number(quantity.substr(0, comma));
    const std::size_t most = comma == std::string_view::npos ? least
                             : comma + 1 == quantity.size()  ? kUnbounded
                                                             : Number(quantity.substr(comma + 1));
    if (most < least) throw Malformed{};
    return WrittenOut(atom, least, most).value_or(atom + std::string(quantifier));
  }

  static std::size_t Number(std::string_view digits) {
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) throw Malformed{};
    return number;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  int depth_ = 0;
};

}  // namespace

std::string WriteOutCountedRepetitions(std::string_view pattern) {
  try {
    return Rewriter(pattern).Rewritten();
  } catch (const Malformed&) {
    return std::string(pattern);
  }
}

}  // namespace kmr::platform
