/*
 * Repairs, searches and queries XML in two ways. Escape and GetValueTag scan the raw text and so
 * accept ill-formed input, while the namespace, attribute and XPath methods parse it and treat an
 * ill-formed text as an empty document. The XPath methods get their document from Parsed, which
 * first looks in announced_; PreAddXPathCache fills that list, and entries stay there until
 * RemovePreAddedXPathCache is called with an equal text.
 */
#include "platform/xml/Xml.h"

#include <algorithm>

#include "backends/vornalt/kmrVornaltUtils.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Text.h"
#include "platform/xml/TagScanner.h"

namespace kmr::vornalt {

using namespace platform;

namespace {

// Whether the text, which follows an "&", completes one of the five entities or a numeric reference.
bool CompletesReference(std::string_view text) {
  const auto end = std::ranges::find_if_not(text, [](char c) { return IsLetterOrDigit(c) || c == '#'; });
  // Without a closing ";" there is no reference, so the "&" in "a&lt b" gets escaped.
  if (end == text.end() || *end != ';') return false;
  const std::string_view name(text.begin(), end);
  // The size test refuses "#x" with no digits after it, for which the search alone would find
  // nothing wrong.
  if (name.starts_with("#x"))
    return name.size() > 2 && name.find_first_not_of("0123456789abcdefABCDEF", 2) == kNotFound;
  if (name.starts_with('#')) return IsDigits(name.substr(1));
  // Other names count as plain text, so Escape turns "&nbsp;" into "&amp;nbsp;".
  return IsOneOf(name, {"amp", "lt", "gt", "quot", "apos"});
}

std::string_view ContentOf(std::string_view tag, std::string_view xml, int index) {
  TagScanner scanner(xml);
  std::optional<XmlTag> start;
  // Runs index + 1 times, as the index starts at zero. A negative index skips the loop, leaves
  // `start` unset, and so gives an empty result.
  for (int seen = 0; seen <= index; ++seen) {
    start = scanner.NextElement(tag);
    if (!start) break;
  }
  // An element like <a/> has no end tag to look for.
  if (!start || start->kind == XmlTag::Kind::kEmpty) return "";
  const std::optional<XmlTag> end = scanner.Close(*start);
  // The content lies between the end of the start tag and the beginning of the end tag. It is a
  // view into `xml`, valid only as long as that text; GetValueTag copies it.
  return end ? xml.substr(start->end, end->begin - start->end) : "";
}

XmlDocument ParseOrEmpty(std::string_view xml) { return XmlDocument::TryParse(xml).value_or(XmlDocument()); }

std::vector<XmlNode> Selected(const XmlDocument& document, std::string_view xpath, std::string_view namespaces) {
  // Returns before the query is evaluated, so a bad query throws only for a well-formed text.
  if (!document.Root()) return {};
  return document.Node().Select(xpath, ParseNamespaceDeclarations(namespaces));
}

std::string ValueOf(XmlNode node, bool text_content) { return text_content ? node.Text() : node.Xml(); }

}  // namespace

std::string TkmrVornaltUtils::Escape(std::string_view xml) {
  if (!Contains(xml, "&")) return std::string(xml);
  std::string repaired;
  std::size_t copied = 0;
  // For "a & b" the "&" is at 2 and the offset moves to 3. "a &" and "amp;" are appended, `copied`
  // becomes 3, and the final append adds " b", giving "a &amp; b".
  for (std::size_t offset = 0; (offset = xml.find_first_of("&<", offset)) != kNotFound;) {
    if (xml[offset] == '<') {
      // An "&" within a section that SkipUnparsedSection passes over stays as written. Taking the
      // maximum moves the offset by at least one, without which an ordinary "<" could be found
      // again forever.
      offset = std::max(offset + 1, SkipUnparsedSection(xml, offset));
    } else if (!CompletesReference(xml.substr(++offset))) {
      repaired.append(xml, copied, offset - copied).append("amp;");
      copied = offset;
    }
  }
  return repaired.append(xml, copied);
}

std::string TkmrVornaltUtils::Unescape(std::string_view xml) { return UnescapeMarkup(xml); }

std::string TkmrVornaltUtils::ReplaceAmpersandToEntity(std::string_view text) { return ReplaceAll(text, "&", "&amp;"); }

bool TkmrVornaltUtils::IsValidXml(std::string_view xml) { return XmlDocument::TryParse(xml).has_value(); }

std::string TkmrVornaltUtils::GetValueTag(std::string_view tag, std::string_view xml, std::string_view parent_tag,
                                          int index) {
  return std::string(ContentOf(tag, parent_tag.empty() ? xml : ContentOf(parent_tag, xml, 0), index));
}

std::string TkmrVornaltUtils::GetXMLNamespace(std::string_view xml) {
  // The parsed document is a temporary that lives to the end of this statement, so the name is
  // copied into a string here.
  return std::string(ParseOrEmpty(xml).Root().NamespaceUri());
}

std::string TkmrVornaltUtils::GetXMLAttributeByIndex(std::string_view xml, std::string_view /*namespaces*/, int index) {
  const auto attributes = ParseOrEmpty(xml).Root().Attributes();
  return index >= 0 && index < std::ssize(attributes) ? attributes[index].second : "";
}

// In both queries the result may be the very string that `xml` views, so it is written last.
bool TkmrVornaltUtils::XPathSelectSingleNode(std::string_view xml, std::string_view xpath, std::string& value,
                                             std::string_view namespaces, bool text_content) const {
  // For a text that wasn't announced, this pointer is the document's sole owner and must stay in
  // scope while nodes are read.
  const SharedDocument document = Parsed(xml);
  const std::vector<XmlNode> selected = Selected(*document, xpath, namespaces);
  value = selected.empty() ? "" : ValueOf(selected.front(), text_content);
  return !selected.empty();
}

bool TkmrVornaltUtils::XPathSelectNodes(std::string_view xml, std::string_view xpath, std::vector<std::string>& nodes,
                                        std::string_view namespaces, bool text_content) const {
  const SharedDocument document = Parsed(xml);
  const std::vector<XmlNode> selected = Selected(*document, xpath, namespaces);
  nodes.clear();
  for (const XmlNode node : selected) nodes.push_back(ValueOf(node, text_content));
  return !nodes.empty();
}

// An ill-formed text is kept too, with its empty document, which spares a second attempt at
// parsing. Announcing a text twice shares one document but adds two entries.
void TkmrVornaltUtils::PreAddXPathCache(std::string_view xml) { announced_.push_back({std::string(xml), Parsed(xml)}); }

void TkmrVornaltUtils::RemovePreAddedXPathCache(std::string_view xml) {
  // Removes every equal entry, so one call undoes repeated announcements of the same text.
  std::erase_if(announced_, [&](const AnnouncedText& text) { return text.xml == xml; });
}

TkmrVornaltUtils::SharedDocument TkmrVornaltUtils::Parsed(std::string_view xml) const {
  // Compares whole texts, not addresses, so an equal copy held elsewhere also finds the document.
  const auto known = std::ranges::find(announced_, xml, &AnnouncedText::xml);
  return known != announced_.end() ? known->document : std::make_shared<XmlDocument>(ParseOrEmpty(xml));
}

}  // namespace kmr::vornalt
