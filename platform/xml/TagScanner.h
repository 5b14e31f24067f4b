#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kmr::platform {

struct XmlTag {
  enum class Kind { kStart, kEnd, kEmpty };

  Kind kind = Kind::kStart;
  std::string_view local_name;
  std::size_t begin = 0;  // the byte offset of its "<"
  std::size_t end = 0;    // just past its ">"
  // Its quoted values: one for each attribute, namespace declarations included.
  std::size_t attributes = 0;
};

// Walks the tags of a text without parsing it, for code that needs byte offsets or must bear a fragment, several
// documents in a row or no XML at all. Comments, CDATA sections and declarations are stepped over. Never throws.
class TagScanner {
 public:
  // The text must outlive the scanner.
  explicit TagScanner(std::string_view text) : text_(text) {}

  std::optional<XmlTag> Next();

  // The next start or empty tag of that local name.
  std::optional<XmlTag> NextElement(std::string_view local_name);

  // The tag that closes `start`, which must be the tag last read. An empty tag closes itself.
  std::optional<XmlTag> Close(const XmlTag& start);

 private:
  std::string_view text_;
  std::size_t offset_ = 0;
};

// The tag whose "<" is at `offset`, read as Next reads one; none when that "<" starts no tag.
std::optional<XmlTag> TagAt(std::string_view text, std::size_t offset);

// When a comment, CDATA section or processing instruction starts at `offset`, the offset just past it, or the end of
// the text when it is not closed. Otherwise `offset` itself.
std::size_t SkipUnparsedSection(std::string_view text, std::size_t offset);

}  // namespace kmr::platform
