#include "infra/kmrXMLUtils.h"

namespace kmr {

using namespace platform;

namespace {

XmlDocument Load(std::string_view xml) {
  try {
    return XmlDocument::Parse(xml);
  } catch (const EXmlParseError& error) {
    throw Exception(Fmt("could not load xml %s [%s]", error.Reason, error.SourceLine));
  }
}

}  // namespace

void TkmrCustomXML::SetXml(std::string_view xml) {
  document_ = {};
  document_ = Load(xml);
}

void TkmrCustomXML::AddNameSpace(std::string_view declarations) {
  namespaces_ = ParseNamespaceDeclarations(declarations);
}

bool TkmrXPath::SelectSingleNode(std::string_view xpath) {
  SelectedNode = document_.Node().SelectFirst(xpath, namespaces_);
  return static_cast<bool>(SelectedNode);
}

bool TkmrXPath::SelectNodes(std::string_view xpath) {
  SelectedNodes = document_.Node().Select(xpath, namespaces_);
  return !SelectedNodes.empty();
}

std::string GetXPathTagValue(std::string_view tag, std::string_view xml, std::string_view parent_tag, int index) {
  XmlDocument document = Load(xml);
  if (const XmlNode parent = parent_tag.empty() ? XmlNode() : document.Node().Descendant(parent_tag)) {
    document = XmlDocument::CopyOf(parent);
  }
  const std::vector<XmlNode> matches = document.Node().Descendants(tag);
  return index >= 0 && std::cmp_less(index, matches.size()) ? matches[index].Text() : "";
}

}  // namespace kmr
