/*
 * Reads a libxml2 tree through a light handle on one node: names, text, attributes, neighbours,
 * searches in document order, and the XML written back out. A handle on null gives empty values or
 * further null handles, so lookups can be chained without checks between them. The searches rest
 * on one element test, in which an empty name matches any element. Writing gathers the library's
 * output in a string through a callback, and a nested element is first copied into a document of
 * its own.
 */
#include <libxml/xmlsave.h>

#include <new>

#include "platform/runtime/Text.h"
#include "platform/xml/Libxml.h"
#include "platform/xml/Xml.h"

namespace kmr::platform {
namespace {

using libxml::View;

// Without measuring the name first, for walks compare the names of many nodes.
bool NameIs(const xmlChar* name, std::string_view wanted) {
  const auto* bytes = reinterpret_cast<const char*>(name);
  std::size_t i = 0;
  for (; i < wanted.size(); ++i)
    if (bytes[i] != wanted[i] || bytes[i] == '\0') return false;
  // Wanted "inf" against the name "infNFe" passes the loop, but fails here on 'N': a prefix is no
  // match.
  return bytes[i] == '\0';
}

bool IsElementNamed(const xmlNode* node, std::string_view name) {
  return node->type == XML_ELEMENT_NODE && (name.empty() || NameIs(node->name, name));
}

// Only these node structures have the fields of a name and a namespace.
bool IsNamed(const xmlNode* node) {
  return node != nullptr && (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE);
}

XmlNode ElementFrom(xmlNode* node, std::string_view name) {
  while (node != nullptr && !IsElementNamed(node, name)) node = node->next;
  return XmlNode(node);
}

// The node after `node` in document order, staying below `top`.
xmlNode* Following(xmlNode* node, const xmlNode* top) {
  // Children come first, then the next sibling, then that of the nearest ancestor that has one. In
  // <a><b><c/></b><d/></a> with `top` a, c has no sibling, so the climb reaches b and gives d;
  // from d it reaches a and ends, without looking at what follows a.
  if (node->children != nullptr) return node->children;
  while (node != top && node->next == nullptr) node = node->parent;
  return node == top ? nullptr : node->next;
}

XmlNode NextNamed(xmlNode* node, const xmlNode* top, std::string_view name) {
  // The step comes before the test, so the starting node is never its own match.
  while (node != nullptr && (node = Following(node, top)) != nullptr) {
    if (IsElementNamed(node, name)) break;
  }
  return XmlNode(node);
}

// What the writer gives, and whether there was room for all of it.
struct Written {
  std::string text;
  bool out_of_memory = false;
};

// The library calls this from C, so nothing may be thrown: a failure stops the writer, and is thrown once it is done.
int AppendTo(void* written, const char* bytes, int count) noexcept {
  auto& into = *static_cast<Written*>(written);
  try {
    into.text.append(bytes, count);
    return count;
  } catch (const std::bad_alloc&) {
    into.out_of_memory = true;
    return -1;
  }
}

std::string Serialised(xmlNode* node) {
  Written written;
  xmlSaveCtxt* writer = xmlSaveToIO(AppendTo, nullptr, &written, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
  if (writer == nullptr) throw std::bad_alloc();
  // The text may not be complete after this call: the writer buffers, and the close below hands
  // over the rest.
  xmlSaveTree(writer, node);
  // The writer also fails, and says nothing, when it lacks memory of its own.
  if (xmlSaveClose(writer) < 0 || written.out_of_memory) throw std::bad_alloc();
  return std::move(written.text);
}

// Unless its document names an encoding, the library writes the accents of attributes as numeric references.
void DeclareUtf8(xmlDoc* document) {
  if (document->encoding == nullptr) document->encoding = xmlCharStrdup("UTF-8");
}

}  // namespace

bool XmlNode::IsElement() const { return node_ != nullptr && node_->type == XML_ELEMENT_NODE; }
bool XmlNode::IsText() const { return node_ != nullptr && node_->type == XML_TEXT_NODE; }

std::string_view XmlNode::LocalName() const { return IsNamed(node_) ? View(node_->name) : ""; }
bool XmlNode::HasLocalName(std::string_view name) const {
  return IsNamed(node_) ? NameIs(node_->name, name) : name.empty();
}

std::string_view XmlNode::NamespaceUri() const {
  return IsNamed(node_) && node_->ns != nullptr ? View(node_->ns->href) : "";
}

std::size_t XmlNode::NamespaceDeclarations() const {
  std::size_t count = 0;
  if (node_ != nullptr && node_->type == XML_ELEMENT_NODE)
    for (const xmlNs* ns = node_->nsDef; ns != nullptr; ns = ns->next) ++count;
  return count;
}

std::string XmlNode::QualifiedName() const {
  const std::string_view prefix = IsNamed(node_) && node_->ns != nullptr ? View(node_->ns->prefix) : "";
  return Concat(prefix, prefix.empty() ? "" : ":", LocalName());
}

std::string XmlNode::Text() const {
  if (node_ == nullptr) return "";
  // A lone text child is copied straight from the tree. Otherwise the library joins the text that
  // lies below: <a>x<b>y</b></a> gives "xy".
  if (const std::optional<std::string_view> text = SingleText()) return std::string(*text);
  return libxml::Take(xmlNodeGetContent(node_));
}

std::optional<std::string_view> XmlNode::SingleText() const {
  const xmlNode* only = IsNamed(node_) && node_->children == node_->last ? node_->children : nullptr;
  if (only != nullptr && only->type == XML_TEXT_NODE) return View(only->content);
  return std::nullopt;
}

std::string XmlNode::Xml() const {
  if (node_ == nullptr) return "";
  if (node_->type == XML_DOCUMENT_NODE) return InnerXml();
  // The copy carries along the namespaces that the element takes from its ancestors: b in <a
  // xmlns="u"><b/></a> is written as <b xmlns="u"/>. Its parent is then a document, so the inner
  // call does not come back here.
  if (IsElement() && Parent().IsElement()) return XmlDocument::CopyOf(*this).Root().Xml();
  DeclareUtf8(node_->doc);
  // The library writes an attribute with a space before it, as in ` a="1"`, which is trimmed off.
  return node_->type == XML_ATTRIBUTE_NODE ? TrimLeft(Serialised(node_)) : Serialised(node_);
}

std::string XmlNode::InnerXml() const {
  std::string text;
  for (XmlNode child = FirstChild(); child; child = child.NextSibling()) text += child.Xml();
  return text;
}

std::optional<std::string> XmlNode::FindAttribute(std::string_view name) const {
  for (xmlAttr* each = IsElement() ? node_->properties : nullptr; each != nullptr; each = each->next) {
    // Only attributes outside any namespace count: asked for "href", it passes over xlink:href. An
    // attribute with an empty value gives "", not nullopt.
    if (each->ns == nullptr && View(each->name) == name) return XmlNode(reinterpret_cast<xmlNode*>(each)).Text();
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> XmlNode::Attributes() const {
  std::vector<std::pair<std::string, std::string>> attributes;
  for (xmlAttr* each = IsElement() ? node_->properties : nullptr; each != nullptr; each = each->next) {
    const XmlNode attribute(reinterpret_cast<xmlNode*>(each));
    attributes.emplace_back(attribute.QualifiedName(), attribute.Text());
  }
  return attributes;
}

XmlNode XmlNode::Parent() const { return XmlNode(node_ != nullptr ? node_->parent : nullptr); }
XmlNode XmlNode::FirstChild() const { return XmlNode(node_ != nullptr ? node_->children : nullptr); }
XmlNode XmlNode::LastChild() const { return XmlNode(node_ != nullptr ? node_->last : nullptr); }
XmlNode XmlNode::NextSibling() const { return XmlNode(node_ != nullptr ? node_->next : nullptr); }
XmlNode XmlNode::PreviousSibling() const { return XmlNode(node_ != nullptr ? node_->prev : nullptr); }

XmlNode XmlNode::Child(std::string_view name) const { return ElementFrom(FirstChild().node_, name); }

XmlNode XmlNode::NextElement(std::string_view name) const { return ElementFrom(NextSibling().node_, name); }

// Adds to `passed` without resetting it. The match is not counted: from a in the siblings a, b, c,
// a search for c adds 2; one that finds nothing adds each element up to the end.
XmlNode XmlNode::ElementFromHere(std::string_view name, std::size_t& passed) const {
  xmlNode* node = node_;
  for (; node != nullptr && !IsElementNamed(node, name); node = node->next)
    if (node->type == XML_ELEMENT_NODE) ++passed;
  return XmlNode(node);
}

XmlElements XmlNode::Children(std::string_view name) const { return {Child(name), name}; }

XmlNode XmlNode::Descendant(std::string_view name) const { return NextNamed(node_, node_, name); }

XmlNode XmlNode::DescendantAfter(XmlNode after, std::string_view name) const {
  // `after` must be this node or lie below it, for the climb ends only at this node or at a
  // sibling on the way.
  return NextNamed(after.node_, node_, name);
}

std::vector<XmlNode> XmlNode::Descendants(std::string_view name) const {
  std::vector<XmlNode> found;
  // Resumes from inside each match, so nested ones are found too: both b in <a><b><b/></b></a>.
  for (XmlNode each = Descendant(name); each; each = DescendantAfter(each, name)) found.push_back(each);
  return found;
}

}  // namespace kmr::platform
