#pragma once

// XML documents in memory. No DTD, external entity or network is ever read, and white space is kept as it is.
// A document and its nodes belong to one thread at a time.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime/Exception.h"

struct _xmlDoc;
struct _xmlNode;

namespace kmr::platform {

inline constexpr std::string_view kNFeNamespace = "http://www.portalfiscal.inf.br/nfe";
inline constexpr std::string_view kSignatureNamespace = "http://www.w3.org/2000/09/xmldsig#";
inline constexpr std::string_view kSoap12Namespace = "http://www.w3.org/2003/05/soap-envelope";

// The most attributes, namespace declarations included, that an element of a parsed text may have. No element of a
// layout needs more than six, and the parser compares each attribute with all those before it, so that a text with
// thousands at one element, which is refused before it is parsed, would hold a thread for minutes.
inline constexpr int kMaxAttributesPerElement = 64;

// The refusal of the first element of `text` that has more, naming it; empty when none has. Never throws but
// std::bad_alloc.
std::string TooManyAttributes(std::string_view text);

KMR_EXCEPTION(EXmlError, Exception);

// A text is not well formed. The message is the reason with its line number.
class EXmlParseError : public EXmlError {
 public:
  EXmlParseError(std::string_view why, int line, std::string_view line_text);

  std::string Reason;
  std::string SourceLine;
};

// A prefix that an XPath expression may use.
struct XmlNamespace {
  std::string prefix;
  std::string uri;
};

// Reads a blank-separated list of xmlns:prefix='uri', with either kind of quote. Throws EXmlError on anything else.
std::vector<XmlNamespace> ParseNamespaceDeclarations(std::string_view declarations);

class XmlElements;

// A handle on a node, valid while its document lives. A null handle is false, reads as empty and leads to null
// handles, so that look-ups chain: `note.Child("ide").Child("cUF").Text()`. Elements are matched by local name.
class XmlNode {
 public:
  XmlNode() = default;
  explicit XmlNode(_xmlNode* node) : node_(node) {}

  explicit operator bool() const { return node_ != nullptr; }
  bool operator==(const XmlNode&) const = default;

  bool IsElement() const;
  bool IsText() const;  // character data, not a CDATA section
  std::string_view LocalName() const;
  bool HasLocalName(std::string_view name) const;  // as LocalName() == name, for less
  std::string_view NamespaceUri() const;
  std::string QualifiedName() const;
  // The namespaces that this element declares itself; none for another node.
  std::size_t NamespaceDeclarations() const;

  // The text of the node and all below it, with entities resolved.
  std::string Text() const;
  // Text() where the node is an element or attribute whose only child is character data, as it lies in the
  // document; nothing otherwise.
  std::optional<std::string_view> SingleText() const;

  // Unformatted UTF-8. The start tag carries the inherited namespaces that are in use, and no others.
  std::string Xml() const;

  // The children as written, each like Xml().
  std::string InnerXml() const;

  std::optional<std::string> FindAttribute(std::string_view name) const;
  std::string Attribute(std::string_view name) const { return FindAttribute(name).value_or(""); }
  std::vector<std::pair<std::string, std::string>> Attributes() const;

  // Nodes of any kind.
  XmlNode Parent() const;
  XmlNode FirstChild() const;
  XmlNode LastChild() const;
  XmlNode NextSibling() const;
  XmlNode PreviousSibling() const;

  // Elements only; an empty name matches any.
  XmlNode Child(std::string_view name = {}) const;
  XmlNode NextElement(std::string_view name = {}) const;
  // This node, when it is such an element, or else the first such among its next siblings; `passed` grows by the
  // other elements stepped over. For walks that count the elements they pass.
  XmlNode ElementFromHere(std::string_view name, std::size_t& passed) const;
  XmlElements Children(std::string_view name = {}) const;
  XmlNode Descendant(std::string_view name) const;
  std::vector<XmlNode> Descendants(std::string_view name) const;  // in document order
  // The next of Descendants(name) after `after`, which must lie below this node.
  XmlNode DescendantAfter(XmlNode after, std::string_view name) const;

  // XPath 1.0 with this node as the context. Throws EXmlError on an expression that is bad or selects no node set, or
  // that passes the library's bound of ten million nodes at a step, saying so; std::bad_alloc when memory runs out.
  std::vector<XmlNode> Select(std::string_view xpath, std::span<const XmlNamespace> namespaces = {}) const;
  XmlNode SelectFirst(std::string_view xpath, std::span<const XmlNamespace> namespaces = {}) const;

  // For the other platform layers.
  _xmlNode* Native() const { return node_; }

 private:
  _xmlNode* node_ = nullptr;
};

// The child elements of a node, for a range-based loop.
class XmlElements {
 public:
  struct Iterator {
    XmlNode operator*() const { return node; }
    void operator++() { node = node.NextElement(name); }
    bool operator==(const Iterator& other) const { return node == other.node; }

    XmlNode node;
    std::string_view name;
  };

  XmlElements(XmlNode first, std::string_view name) : first_{first, name} {}
  Iterator begin() const { return first_; }
  Iterator end() const { return {}; }

 private:
  Iterator first_;
};

class XmlDocument {
 public:
  // An empty document, whose nodes are null.
  XmlDocument() = default;

  // The text is UTF-8, whatever it declares, and may start with a byte-order mark. Throws EXmlParseError when it is
  // not well formed or has a DOCTYPE; TryParse gives nothing instead. Both throw std::bad_alloc when memory runs out.
  static XmlDocument Parse(std::string_view text);
  // The same for the text that the parts make one after the other, which is read in place and never joined. A tag
  // lies within one part.
  static XmlDocument Parse(std::span<const std::string_view> parts);
  static std::optional<XmlDocument> TryParse(std::string_view text);

  // Parse of the parts inside an element named `wrapper`, on their first line, as a batch of documents is read as
  // one. A reason never names the wrapper: a text that ends inside an element says so, with the line where it opens.
  static XmlDocument ParseWithin(std::string_view wrapper, std::span<const std::string_view> parts);

  // A document of its own with a copy of `element` as the root, as if its Xml() had been parsed.
  static XmlDocument CopyOf(XmlNode element);
  // As CopyOf, with every namespace declaration in scope at `element` on the root, and xmlns="" where no default
  // namespace is: the copy means the same wherever its text is put, and the canonical form of any of its elements
  // (inclusive C14N, which carries the declarations in scope) is that of the original where it stands.
  static XmlDocument CopyInScope(XmlNode element);

  XmlNode Node() const;  // the document node
  XmlNode Root() const;  // the document element

  // Takes a node of this document, other than the document node, out of it with everything below it, and frees them.
  // Handles on them are then invalid.
  void Remove(XmlNode node);

  // Without a declaration.
  std::string Xml() const { return Node().InnerXml(); }

  // The most namespace declarations that were in scope at one of its elements as the text was parsed, which tells a
  // bound without a walk of a large tree; none for a document that was made otherwise.
  std::optional<std::size_t> MostNamespacesInScope() const { return most_namespaces_in_scope_; }

  _xmlDoc* Native() const { return document_.get(); }

 private:
  struct Free {
    void operator()(_xmlDoc* document) const;
  };

  explicit XmlDocument(_xmlDoc* document, std::optional<std::size_t> most_namespaces_in_scope = std::nullopt)
      : document_(document), most_namespaces_in_scope_(most_namespaces_in_scope) {}
  static XmlDocument Parse(std::span<const std::string_view> parts, std::string_view wrapper);

  std::unique_ptr<_xmlDoc, Free> document_;
  std::optional<std::size_t> most_namespaces_in_scope_;
};

// Calls `use` with `element` as the root of a document of its own, as CopyInScope makes it, and then forgets the Ids
// that the document learnt meanwhile, as checking and verifying teach it. Where the element reads the same alone,
// because it redeclares every prefix that its ancestors declare and its document knows no Id, it is set apart from its
// tree for the call rather than copied: the rest of the tree is then out of reach, and is put back as it was. `use`
// changes nothing else.
void UseAsDocumentOfItsOwn(XmlNode element, const std::function<void(XmlNode)>& use);

// Prepares libxml2, once. Everything here calls it; so must a layer that uses the library directly.
void InitializeXml();

}  // namespace kmr::platform
