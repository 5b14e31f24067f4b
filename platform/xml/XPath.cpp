#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstring>
#include <new>

#include "platform/runtime/Finally.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Libxml.h"
#include "platform/xml/Xml.h"

namespace kmr::platform {
namespace {

// The most nodes that the library lets one step of an expression select.
constexpr int kMostNodesSelected = 10'000'000;

// What the library said of memory while it evaluated an expression: the bound above, or a real lack. It says the
// bound, and a lack in growing a list of nodes, outside the expression's context, to the thread's handler.
struct Shortage {
  bool out_of_memory = false;
  bool past_the_bound = false;
};

void NoteShortage(void* shortage, xmlError* error) noexcept {
  if (error->code != XML_ERR_NO_MEMORY) return;
  auto& noted = *static_cast<Shortage*>(shortage);
  noted.out_of_memory = true;
  if (error->message != nullptr && std::strstr(error->message, "nodeset hit limit") != nullptr)
    noted.past_the_bound = true;
}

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
    throw EXmlError(Fmt("Declaração de namespace inválida: %s", Excerpt(declarations)));
  }
  return namespaces;
}

std::vector<XmlNode> XmlNode::Select(std::string_view xpath, std::span<const XmlNamespace> namespaces) const {
  if (node_ == nullptr) return {};
  const libxml::Owned<xmlXPathContext> context(xmlXPathNewContext(node_->doc), xmlXPathFreeContext);
  if (!context) throw std::bad_alloc();
  context->node = node_;
  Shortage shortage;
  context->error = NoteShortage;
  context->userData = &shortage;
  for (const auto& [prefix, uri] : namespaces) {
    xmlXPathRegisterNs(context.get(), libxml::Chars(prefix), libxml::Chars(uri));
  }
  const libxml::Silence silence;
  const Finally restore(
      [data = xmlStructuredErrorContext, handler = xmlStructuredError] { xmlSetStructuredErrorFunc(data, handler); });
  xmlSetStructuredErrorFunc(&shortage, NoteShortage);
  const libxml::Owned<xmlXPathObject> result(xmlXPathEval(libxml::Chars(std::string(xpath)), context.get()),
                                             xmlXPathFreeObject);
  if (shortage.past_the_bound) {
    throw EXmlError(Fmt("A expressão XPath %s seleciona mais de %d nós, o limite da biblioteca de XML.", Excerpt(xpath),
                        kMostNodesSelected));
  }
  if (shortage.out_of_memory) throw std::bad_alloc();
  if (!result || result->type != XPATH_NODESET) throw EXmlError(Fmt("Expressão XPath inválida: %s", Excerpt(xpath)));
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
