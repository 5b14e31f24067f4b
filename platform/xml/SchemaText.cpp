#include "platform/xml/SchemaText.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/runtime/Encoding.h"
#include "platform/runtime/Finally.h"
#include "platform/runtime/Text.h"
#include "platform/xml/CountedRepetitions.h"
#include "platform/xml/Libxml.h"
#include "platform/xml/TagScanner.h"

namespace kmr::platform {
namespace {

constexpr std::string_view kXsdNamespace = "http://www.w3.org/2001/XMLSchema";

// A counted repetition needs a brace, which a character reference may write.
bool MayCountRepetitions(std::string_view text) { return Contains(text, "{") || Contains(text, "&#"); }

// Whether the bytes are character data that no parser refuses and that holds no markup or reference.
bool IsPlainText(std::string_view text) {
  for (const char c : text) {
    if (c == '<' || c == '&' || (static_cast<unsigned char>(c) < ' ' && c != '\t' && c != '\n' && c != '\r'))
      return false;
  }
  return !Contains(text, "]]>") && !Contains(text, "\xEF\xBF\xBE") && !Contains(text, "\xEF\xBF\xBF") &&
         IsValidUtf8(text);
}

// The line ends of a text, as a parser counts them.
std::string LineEndsOf(std::string_view text) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
  }
  return std::string(lines, '\n');
}

// The pattern as the library is to compile it, noted in `patterns`.
std::string WrittenOut(const std::string& value, Schema::PatternsAsWritten& patterns) {
  std::string written_out = WriteOutCountedRepetitions(value);
  NotePattern(patterns, written_out, value);
  return written_out;
}

void IgnoreError(void* /*data*/, xmlError* /*error*/) noexcept {}

// What the scanner cannot read as a parser would: a document type may declare entities and default attributes.
bool NeedsParser(std::string_view text) {
  static constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
  if (text.starts_with(kUtf8Mark)) text.remove_prefix(kUtf8Mark.size());
  if (Contains(text, "<!DOCTYPE")) return true;
  if (!text.starts_with("<?xml")) return !text.starts_with('<');  // UTF-16 or UTF-32
  const std::string_view declaration = text.substr(0, text.find("?>"));
  const std::size_t encoding = declaration.find("encoding");
  if (encoding == kNotFound) return false;
  const std::size_t quote = declaration.find_first_of("\"'", encoding);
  if (quote == kNotFound) return false;  // not well formed: the library says so
  const std::size_t close = declaration.find(declaration[quote], quote + 1);
  return !SameText(declaration.substr(quote + 1, close - quote - 1), "UTF-8");
}

struct Attribute {
  std::string_view name;
  std::string_view value;  // as written, between its quotes
};

// The attributes of a start or empty tag, from its "<" to its ">"; nothing when one is not well formed.
std::optional<std::vector<Attribute>> AttributesOf(std::string_view tag) {
  const auto skip = [&](std::size_t at, auto&& what) {
    while (at < tag.size() && what(tag[at])) ++at;
    return at;
  };
  const auto is_name = [](char c) { return !IsBlank(c) && c != '=' && c != '/' && c != '>'; };
  std::vector<Attribute> attributes;
  for (std::size_t at = skip(1, is_name);;) {
    at = skip(at, IsBlank);
    if (at == tag.size() || tag[at] == '/' || tag[at] == '>') return attributes;
    const std::size_t name = at;
    at = skip(at, is_name);
    const std::size_t equals = skip(at, IsBlank);
    if (equals == tag.size() || tag[equals] != '=') return std::nullopt;
    const std::size_t open = skip(equals + 1, IsBlank);
    if (open == tag.size() || (tag[open] != '"' && tag[open] != '\'')) return std::nullopt;
    const std::size_t close = tag.find(tag[open], open + 1);
    if (close == kNotFound) return std::nullopt;
    attributes.push_back({tag.substr(name, at - name), tag.substr(open + 1, close - open - 1)});
    at = close + 1;
  }
}

// Whether a value as written holds no "<" and only the references that need no document type.
bool IsWellFormedValue(std::string_view written) {
  if (Contains(written, "<")) return false;
  for (std::size_t at = written.find('&'); at != kNotFound; at = written.find('&', at + 1)) {
    const std::size_t end = written.find(';', at);
    if (end == kNotFound) return false;
    const std::string_view name = written.substr(at + 1, end - at - 1);
    const bool known = name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos";
    const bool hex = name.starts_with("#x");
    const std::string_view digits = name.substr(hex ? 2 : 1);
    const bool numeric = name.starts_with('#') && !digits.empty() &&
                         digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") == kNotFound;
    if (!known && !numeric) return false;
  }
  return true;
}

// A value as a parser reads it: every line end, tab or line feed written as such is one space.
std::string ValueOf(std::string_view written) {
  std::string blanks_as_spaces;
  blanks_as_spaces.reserve(written.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    const char c = written[i];
    if (c == '\r' && i + 1 < written.size() && written[i + 1] == '\n') continue;
    blanks_as_spaces += c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
  }
  return UnescapeMarkup(blanks_as_spaces);
}

// `value` as written between quotes, so that a parser reads it back unchanged.
std::string Written(std::string_view value) {
  std::string written;
  for (const char c : EscapeMarkup(value)) {
    if (c == '\t') {
      written += "&#9;";
    } else if (c == '\n') {
      written += "&#10;";
    } else if (c == '\r') {
      written += "&#13;";
    } else {
      written += c;
    }
  }
  return written;
}

// The namespaces in scope at each element.
class Namespaces {
 public:
  void Enter(const std::vector<Attribute>& attributes) {
    opened_.push_back(bound_.size());
    for (const Attribute& attribute : attributes) {
      if (attribute.name == "xmlns") bound_.emplace_back("", ValueOf(attribute.value));
      if (attribute.name.starts_with("xmlns:")) bound_.emplace_back(attribute.name.substr(6), ValueOf(attribute.value));
    }
  }

  void Leave() {
    if (opened_.empty()) return;  // not well formed: the library says so
    bound_.resize(opened_.back());
    opened_.pop_back();
  }

  std::string_view Of(std::string_view prefix) const {
    for (auto binding = bound_.rbegin(); binding != bound_.rend(); ++binding)
      if (binding->first == prefix) return binding->second;
    return {};
  }

 private:
  std::vector<std::pair<std::string_view, std::string>> bound_;  // prefix and namespace, innermost last
  std::vector<std::size_t> opened_;                              // for each open element, the bindings before it
};

std::string_view PrefixOf(std::string_view tag, std::string_view local_name) {
  const std::string_view name = tag.substr(1, local_name.data() - tag.data() - 1);
  return name.empty() ? name : name.substr(0, name.size() - 1);
}

// The text with some of its spans replaced, from first to last.
class Rewriting {
 public:
  explicit Rewriting(std::string_view text) : text_(text) {}

  void WriteOutValue(const std::vector<Attribute>& attributes, Schema::PatternsAsWritten& patterns) {
    for (const Attribute& attribute : attributes) {
      if (attribute.name != "value" || !IsWellFormedValue(attribute.value)) continue;
      const std::string value = ValueOf(attribute.value);
      const std::string written_out = WrittenOut(value, patterns);
      if (written_out != value) Replace(attribute.value, Written(written_out));
    }
  }

  // Keeps its line ends.
  void Drop(std::string_view span) { Replace(span, LineEndsOf(span)); }

  // Moves the blanks after a tag inside it, but for their line ends, before its `closer`: ">" or "/>".
  void FoldIntoTag(std::string_view closer, std::string_view blanks) {
    Replace(std::string_view(closer.data(), closer.size() + blanks.size()), Concat(LineEndsOf(blanks), closer));
  }

  // Nothing when no span was replaced.
  std::optional<std::string> Text() && {
    if (copied_ == 0) return std::nullopt;
    return std::move(rewritten_.append(text_.substr(copied_)));
  }

 private:
  void Replace(std::string_view span, std::string_view by) {
    const auto begin = static_cast<std::size_t>(span.data() - text_.data());
    rewritten_.append(text_.substr(copied_, begin - copied_)).append(by);
    copied_ = begin + span.size();
  }

  std::string_view text_;
  std::string rewritten_;
  std::size_t copied_ = 0;
};

struct OpenElement {
  std::string_view local_name;
  bool has_child = false;
};

constexpr bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether a tag is its name alone, with no attribute.
bool IsBare(std::string_view text, const XmlTag& tag) {
  const std::string_view written = text.substr(tag.begin, tag.end - tag.begin);
  return std::ranges::none_of(written, IsBlank) && !written.ends_with("/>");
}

// The name of a tag as written, with its prefix.
std::string_view QualifiedNameOf(std::string_view text, const XmlTag& tag) {
  const std::size_t begin = tag.begin + (tag.kind == XmlTag::Kind::kEnd ? 2 : 1);
  return text.substr(begin,
                     static_cast<std::size_t>(tag.local_name.data() - text.data()) + tag.local_name.size() - begin);
}

// Where the start tag `annotation` opens an annotation of documentation in plain text only, the span from its "<" to
// just past its end tag, with `tags` moved past it; otherwise nothing, and `tags` stays. Such an annotation is
// dropped whole, since the library would build its elements into the tree too. Nothing else is, and no annotation
// that another follows, so that what is wrong with a schema stays so.
std::optional<std::string_view> PlainAnnotation(std::string_view text, const XmlTag& annotation, TagScanner& tags) {
  if (!IsBare(text, annotation)) return std::nullopt;
  const std::string_view name = QualifiedNameOf(text, annotation);
  const std::string documentation = Concat(name.substr(0, name.size() - annotation.local_name.size()), "documentation");
  TagScanner ahead = tags;
  bool in_documentation = false;
  for (std::size_t after = annotation.end;;) {
    const std::optional<XmlTag> tag = ahead.Next();
    if (!tag) return std::nullopt;
    const std::string_view between = text.substr(after, tag->begin - after);
    if (in_documentation ? !IsPlainText(between) : !std::ranges::all_of(between, IsSpace)) return std::nullopt;
    after = tag->end;
    const std::string_view tag_name = QualifiedNameOf(text, *tag);
    if (in_documentation) {
      if (tag->kind != XmlTag::Kind::kEnd || tag_name != documentation) return std::nullopt;
      in_documentation = false;
    } else if (tag->kind == XmlTag::Kind::kStart && tag_name == documentation && IsBare(text, *tag)) {
      in_documentation = true;
    } else if (tag->kind == XmlTag::Kind::kEnd && tag_name == name) {
      TagScanner next = ahead;
      if (const std::optional<XmlTag> sibling = next.Next();
          sibling && sibling->kind != XmlTag::Kind::kEnd && QualifiedNameOf(text, *sibling) == name)
        return std::nullopt;
      tags = ahead;
      return text.substr(annotation.begin, tag->end - annotation.begin);
    } else {
      return std::nullopt;
    }
  }
}

// The text with each run of blanks between two tags moved inside the first, but for its line ends: the library builds
// a text node of each run only to drop it again, which costs a package's compilation a sixth of its time. Nothing when
// no run was moved.
std::optional<std::string> BlanksFolded(std::string_view text) {
  Rewriting rewriting(text);
  TagScanner tags(text);
  std::optional<XmlTag> last;
  while (const std::optional<XmlTag> tag = tags.Next()) {
    const std::string_view between = last ? text.substr(last->end, tag->begin - last->end) : std::string_view();
    if (!between.empty() && std::ranges::all_of(between, IsSpace)) {
      const std::size_t closer = last->kind == XmlTag::Kind::kEmpty ? 2 : 1;
      rewriting.FoldIntoTag(text.substr(last->end - closer, closer), between);
    }
    last = tag;
  }
  return std::move(rewriting).Text();
}

}  // namespace

void NotePattern(Schema::PatternsAsWritten& patterns, const std::string& written_out, const std::string& value) {
  // Where two patterns come out the same, the message keeps what the library compiled.
  if (const auto [entry, is_new] = patterns.try_emplace(written_out, value); !is_new && entry->second != value)
    entry->second = written_out;
}

std::optional<std::string> SchemaTextForLibrary(std::string_view text, Schema::PatternsAsWritten& patterns) {
  if (NeedsParser(text)) return SchemaTextForLibraryByParsing(text, patterns);
  Rewriting rewriting(text);
  Namespaces namespaces;
  std::vector<OpenElement> open;
  TagScanner tags(text);
  while (const std::optional<XmlTag> tag = tags.Next()) {
    if (tag->kind == XmlTag::Kind::kEnd) {
      namespaces.Leave();
      if (!open.empty()) open.pop_back();
      continue;
    }
    const std::string_view written = text.substr(tag->begin, tag->end - tag->begin);
    const bool is_pattern = tag->local_name == "pattern";
    // Most tags neither bind a namespace nor declare a pattern, and are not read further.
    std::vector<Attribute> attributes;
    if (is_pattern || Contains(written, "xmlns")) {
      std::optional<std::vector<Attribute>> read = AttributesOf(written);
      if (!read) return std::nullopt;
      attributes = *std::move(read);
    }
    namespaces.Enter(attributes);
    const auto is_xsd = [&] { return namespaces.Of(PrefixOf(written, tag->local_name)) == kXsdNamespace; };
    // An annotation may stand anywhere in the schema, and first in any other element.
    const bool may_annotate = !open.empty() && (open.back().local_name == "schema" || !open.back().has_child);
    if (!open.empty()) open.back().has_child = true;
    if (tag->local_name == "annotation" && may_annotate && is_xsd()) {
      if (const std::optional<std::string_view> annotation = PlainAnnotation(text, *tag, tags)) {
        rewriting.Drop(*annotation);
        namespaces.Leave();
        continue;
      }
    }
    if (is_pattern && is_xsd()) rewriting.WriteOutValue(attributes, patterns);
    if (tag->kind == XmlTag::Kind::kEmpty) {
      namespaces.Leave();
    } else {
      open.push_back({tag->local_name});
    }
  }
  std::optional<std::string> rewritten = std::move(rewriting).Text();
  if (std::optional<std::string> folded = BlanksFolded(rewritten ? *rewritten : text)) return folded;
  return rewritten;
}

std::optional<std::string> SchemaTextForLibraryByParsing(std::string_view text, Schema::PatternsAsWritten& patterns) {
  if (!MayCountRepetitions(text)) return std::nullopt;
  const Finally restore(
      [data = xmlStructuredErrorContext, handler = xmlStructuredError] { xmlSetStructuredErrorFunc(data, handler); });
  xmlSetStructuredErrorFunc(nullptr, IgnoreError);
  const libxml::Owned<xmlDoc> document(
      xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET), xmlFreeDoc);
  if (document == nullptr) return std::nullopt;
  bool rewritten = false;
  for (const XmlNode pattern : XmlNode(xmlDocGetRootElement(document.get())).Descendants("pattern")) {
    const std::optional<std::string> value = pattern.FindAttribute("value");
    if (pattern.NamespaceUri() != kXsdNamespace || !value) continue;
    const std::string written_out = WrittenOut(*value, patterns);
    if (written_out == *value) continue;
    xmlSetProp(pattern.Native(), libxml::Chars("value"), libxml::Chars(written_out));
    rewritten = true;
  }
  if (!rewritten) return std::nullopt;
  xmlChar* dumped = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(document.get(), &dumped, &size, "UTF-8");
  const libxml::Owned<void> owner(dumped, xmlFree);
  if (dumped == nullptr) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(dumped), size);
}

}  // namespace kmr::platform
