// Changing random bytes nearly always breaks a document's syntax, and the code behind the parser is never reached. So
// most mutations here change a whole value, line or element instead.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

// Rewrites the input in libFuzzer's own buffer. Some inputs go straight to the built-in mutation
// declared here; each of the others is copied into a Mutator, which makes one change and is done.
// Spans are found by delimiters alone, without parsing, and are offsets into the unchanged text,
// so they are all picked before the replacement.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

namespace {

// clang-format off
constexpr std::string_view kEdgeValues[] = {
    "", " ", "0", "1", "2", "9", "-1", "0.00", "0,5", "1e308", "NaN", "0.00000000001", "2147483647", "-2147483648",
    "9223372036854775807", "(-9223372036854775807-1)", "99999999999999999999999999.9", "0000-00-00", "9999-12-31",
    "ação", "ççççççççççççççççççççççççççççççççççççççççççççççççççççççççççççççç", "\xF0\x9F\x98\x80", "\xEF\xBF\xBF",
    "\xC3", "\x01", "\r", "\\", "\"", "''", "%s", "../", "&", "&amp;", "&#10;", "&#0;", "&nbsp;", "]]>",
    "<![CDATA[<]]>", "<!--a-->", "NULL", "EXCEPTION", "XML Válido", "&kmrDlmt;", "&amp;kmrDlmt;", "&amp;kmrLoteDlmt;",
};
// clang-format on

constexpr std::size_t kNone = std::string::npos;

class Mutator {
 public:
  Mutator(std::string text, unsigned seed) : text_(std::move(text)), random_(seed) {}

  std::string Mutate() && {
    switch (Below(8)) {
      case 0:
      case 1: Replace(Value(), kEdgeValues[Below(std::size(kEdgeValues))]); break;
      case 2: Replace({Value().end, 0}, kEdgeValues[Below(std::size(kEdgeValues))]); break;
      case 3: Replace(Value(), TextOf(Value())); break;
      case 4:
      case 5: MutateBytes(Value()); break;
      case 6: Replace(Unit(), ""); break;
      default: Replace({Unit().begin, 0}, TextOf(Unit()));
    }
    return std::move(text_);
  }

 private:
  struct Span {
    std::size_t begin;
    std::size_t end;  // at or before `begin` for an empty span

    std::size_t Size() const { return end > begin ? end - begin : 0; }
  };

  std::size_t Below(std::size_t limit) { return random_() % limit; }
  bool IsXml() const { return text_.starts_with('<'); }
  std::string TextOf(Span span) const { return text_.substr(span.begin, span.Size()); }
  void Replace(Span span, std::string_view with) { text_.replace(span.begin, span.Size(), with); }

  // From just after a random one of `openers` to the next of `closers`.
  Span Between(std::string_view openers, std::string_view closers) {
    // With no opener at or before the random place, npos + 1 wraps to 0 and the span starts with
    // the text. In "a=12|b=3", place 3 gives begin 2 and end 4, the value 12.
    const std::size_t begin = text_.find_last_of(openers, Below(text_.size())) + 1;
    return {begin, std::min(text_.find_first_of(closers, begin), text_.size())};
  }

  Span Value() {
    if (!IsXml()) return Between("=|(['\",: ", "|()[]'\",; \r\n");
    const Span text = Between(">\"", "<\"");
    // Adjacent tags have nothing between them, so an empty span gets one more try; if that is
    // empty too, a replacement becomes an insertion.
    return text.Size() > 0 ? text : Between(">\"", "<\"");
  }

  // An element, or a line.
  Span Unit() {
    if (!IsXml()) {
      const Span line = Between("\n", "\n");
      // Takes the line break along; on a last line without one, this end is past the text, and
      // substr and replace clamp it.
      return {line.begin, line.end + 1};
    }
    const Span name = Between("<", "> ");
    const std::string end_tag = "</" + TextOf(name) + ">";
    const std::size_t end = text_.find(end_tag, name.end);
    // An XML text starts with '<', so name.begin is at least 1. Without a matching end tag the
    // span is empty, and nothing is deleted or copied.
    return {name.begin - 1, end == kNone ? 0 : end + end_tag.size()};
  }

  void MutateBytes(Span span) {
    std::string bytes = TextOf(span);
    const std::size_t size = bytes.size();
    // Room to grow: 14 bytes for a value of 3, and 8 for an empty one.
    bytes.resize(2 * size + 8);
    bytes.resize(LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(bytes.data()), size, bytes.size()));
    Replace(span, bytes);
  }

  std::string text_;
  std::mt19937 random_;
};

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned seed) {
  char* const text = reinterpret_cast<char*>(data);
  const bool binary = std::count(text, text + size, '\0') > 4;
  // Mutator needs a text that is not empty, since Below takes a remainder by its size.
  if (size == 0 || binary || seed % 4 == 0) return LLVMFuzzerMutate(data, size, max_size);
  // The copy stops at max_size and returns the new length.
  return Mutator({text, size}, seed).Mutate().copy(text, max_size);
}
