#include "platform/xml/TagScanner.h"

#include <algorithm>
#include <utility>

#include "platform/runtime/Text.h"

namespace kmr::platform {

namespace {

constexpr std::pair<std::string_view, std::string_view> kUnparsedSections[] = {
    {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};

struct TagEnd {
  std::size_t offset;
  std::size_t quoted_values = 0;
};

// The offset of the ">" that ends a tag, or of a "<" that shows that there was no tag, or the end of the text.
TagEnd FindTagEnd(std::string_view text, std::size_t offset) {
  std::size_t quoted_values = 0;
  for (; offset < text.size(); ++offset) {
    const char c = text[offset];
    if (c == '<' || c == '>') break;
    if (c != '"' && c != '\'') continue;
    // A quoted value is the long part of a tag, so it is searched at once.
    const std::size_t close = text.find(c, offset + 1);
    const std::size_t open = text.substr(0, close).find('<', offset + 1);
    if (open != kNotFound) return {open};
    if (close == kNotFound) return {text.size()};
    offset = close;
    ++quoted_values;
  }
  return {offset, quoted_values};
}

XmlTag ReadTag(std::string_view text, std::size_t begin, std::size_t end, std::size_t attributes) {
  XmlTag tag{.begin = begin, .end = end, .attributes = attributes};
  std::string_view inside = text.substr(begin + 1, end - begin - 2);
  if (inside.starts_with('/')) {
    tag.kind = XmlTag::Kind::kEnd;
    inside.remove_prefix(1);
  } else if (inside.ends_with('/')) {
    tag.kind = XmlTag::Kind::kEmpty;
    inside.remove_suffix(1);
  }
  const std::string_view name(inside.begin(), std::ranges::find_if(inside, IsBlank));
  const std::size_t colon = name.find(':');
  tag.local_name = colon == kNotFound ? name : name.substr(colon + 1);
  return tag;
}

}  // namespace

std::size_t SkipUnparsedSection(std::string_view text, std::size_t offset) {
  // Every section opens with "<!" or "<?", and most "<" open a tag, which this tells at once.
  if (offset + 1 < text.size() && text[offset + 1] != '!' && text[offset + 1] != '?') return offset;
  for (const auto& [open, close] : kUnparsedSections) {
    if (!text.substr(offset).starts_with(open)) continue;
    const std::size_t closing = text.find(close, offset + open.size());
    return closing == kNotFound ? text.size() : closing + close.size();
  }
  return offset;
}

std::optional<XmlTag> TagAt(std::string_view text, std::size_t offset) {
  const TagEnd end = FindTagEnd(text, offset + 1);
  if (end.offset == text.size() || text[end.offset] != '>') return std::nullopt;
  return ReadTag(text, offset, end.offset + 1, end.quoted_values);
}

std::optional<XmlTag> TagScanner::Next() {
  for (std::size_t begin = 0; (begin = text_.find('<', offset_)) != kNotFound;) {
    offset_ = SkipUnparsedSection(text_, begin);
    if (offset_ != begin) continue;
    // A "<" that starts no tag ends where the next "<" begins.
    const std::optional<XmlTag> tag = TagAt(text_, begin);
    offset_ = tag ? tag->end : begin + 1;
    if (tag) return tag;
  }
  return std::nullopt;
}

std::optional<XmlTag> TagScanner::NextElement(std::string_view local_name) {
  while (const std::optional<XmlTag> tag = Next()) {
    if (tag->kind != XmlTag::Kind::kEnd && tag->local_name == local_name) return tag;
  }
  return std::nullopt;
}

std::optional<XmlTag> TagScanner::Close(const XmlTag& start) {
  if (start.kind == XmlTag::Kind::kEmpty) return start;
  int depth = 1;
  while (const std::optional<XmlTag> tag = Next()) {
    if (tag->local_name != start.local_name) continue;
    if (tag->kind == XmlTag::Kind::kStart) ++depth;
    if (tag->kind == XmlTag::Kind::kEnd && --depth == 0) return tag;
  }
  return std::nullopt;
}

}  // namespace kmr::platform
