#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Libxml.h"
#include "platform/xml/Xml.h"

namespace kmr::platform {
namespace {

void IgnoreError(void* /*data*/, xmlError* /*error*/) noexcept {}

}  // namespace

std::vector<XmlNamespace> ParseNamespaceDeclarations(std::string_view declarations) {
  static const Regex kDeclaration(R"(\G\s*xmlns(?::([^\s=]+))?\s*=\s*(['"])(.*?)\2)");
  std::vector<XmlNamespace> namespaces;
  std::size_t done = 0;
  for (const RegexMatch& match : kDeclaration.FindAll(declarations)) {
    // XPath has no default namespace.
    if (!match[1].empty()) namespaces.push_back({std::string(match[1]), std::string(match[3])});
    done = match.end;
  }
  if (!TrimView(declarations.substr(done)).empty()) {
    throw EXmlError(Fmt("Declaração de namespace inválida: %s", declarations));
  }
  return namespaces;
}

std::vector<XmlNode> XmlNode::Select(std::string_view xpath, std::span<const XmlNamespace> namespaces) const {
  if (node_ == nullptr) return {};
  const libxml::Owned<xmlXPathContext> context(xmlXPathNewContext(node_->doc), xmlXPathFreeContext);
  context->node = node_;
  context->error = IgnoreError;
  for (const auto& [prefix, uri] : namespaces) {
    xmlXPathRegisterNs(context.get(), libxml::Chars(prefix), libxml::Chars(uri));
  }
  const libxml::Silence silence;
  const libxml::Owned<xmlXPathObject> result(xmlXPathEval(libxml::Chars(std::string(xpath)), context.get()),
                                             xmlXPathFreeObject);
  if (!result || result->type != XPATH_NODESET) throw EXmlError(Fmt("Expressão XPath inválida: %s", xpath));
  std::vector<XmlNode> nodes;
  if (result->nodesetval == nullptr) return nodes;
  for (xmlNode* node : std::span(result->nodesetval->nodeTab, result->nodesetval->nodeNr)) {
    // Namespace nodes belong to the result, not to the document.
    if (node->type != XML_NAMESPACE_DECL) nodes.emplace_back(node);
  }
  return nodes;
}

XmlNode XmlNode::SelectFirst(std::string_view xpath, std::span<const XmlNamespace> namespaces) const {
  const std::vector<XmlNode> nodes = Select(xpath, namespaces);
  return nodes.empty() ? XmlNode() : nodes.front();
}

}  // namespace kmr::platform
