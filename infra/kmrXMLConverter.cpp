#include "infra/kmrXMLConverter.h"

#include "infra/kmrBasicTypes.h"
#include "platform/runtime/Regex.h"
#include "platform/xml/Xml.h"

namespace kmr {

using namespace platform;

namespace {

constexpr std::string_view kCDataOpen = "<![CDATA[";
constexpr std::string_view kCDataClose = "]]>";

// An earlier "]]>" would end the section and let the rest of the value act as markup.
bool IsOneCDataSection(std::string_view value) {
  value = TrimView(value);
  return value.starts_with(kCDataOpen) && value.find(kCDataClose) == value.size() - kCDataClose.size();
}

void WriteProduct(const TqbProduct& product, std::string& xml);

void WriteElement(const TqbElement& element, std::string& xml) {
  if (const auto* list = dynamic_cast<const TqbProductList*>(&element)) {
    if (list->Count() > 0) WriteProduct(*list, xml);
  } else if (const auto* product = dynamic_cast<const TqbProduct*>(&element)) {
    WriteProduct(*product, xml);
  } else if (!element.Ignore && !element.IsEmpty()) {
    xml += Concat("<", element.Name(), ">", EscapeXmlValue(element.AsString()), "</", element.Name(), ">", kCrLf);
  }
}

void WriteProduct(const TqbProduct& product, std::string& xml) {
  xml += Concat("<", product.Name(), ">", kCrLf);
  for (const auto& element : product.ElementList) WriteElement(*element, xml);
  if (const auto* list = dynamic_cast<const TqbProductList*>(&product)) {
    for (const TqbProduct* item : *list) WriteProduct(*item, xml);
  }
  xml += Concat("</", product.Name(), ">", kCrLf);
}

// A parser turns CR LF into LF, which would change a value of several lines; a reference to CR survives.
std::string ProtectCarriageReturns(std::string_view xml) {
  static const Regex kValue(R"((?s)<!\[CDATA\[.*?\]\]>|(?<=>)[^<]++(*SKIP)(?=</))");
  return kValue.Replace(xml, [](const RegexMatch& value) {
    return ReplaceAll(value[0], "\r", value[0].starts_with(kCDataOpen) ? "]]>&#13;<![CDATA[" : "&#13;");
  });
}

bool IsCData(XmlNode node) { return !node.IsElement() && node.Xml().starts_with(kCDataOpen); }
bool IsWhiteSpace(XmlNode node) { return !node.IsElement() && !IsCData(node) && TrimView(node.Text()).empty(); }

std::string NodeName(XmlNode node) {
  if (node.IsElement()) return node.QualifiedName();
  return node.Xml().starts_with("<!--") ? "#comment" : "#text";
}

// The text, with the markers put back around a CDATA section.
std::string ReadValue(XmlNode node) {
  std::string text = node.Text();
  const XmlNode first = node.FirstChild();
  const bool indented = IsWhiteSpace(first);
  if (!IsCData(indented ? first.NextSibling() : first)) return text;
  const XmlNode last = node.LastChild();
  text.insert(text.size() - (IsWhiteSpace(last) ? last.Text().size() : 0), kCDataClose);
  text.insert(indented ? first.Text().size() : 0, kCDataOpen);
  return text;
}

void ReadProduct(XmlNode node, TqbProduct& product, const TqbProduct& root) {
  auto* list = dynamic_cast<TqbProductList*>(&product);
  int position = 0;
  for (XmlNode child = node.FirstChild(); child; child = child.NextSibling()) {
    if (IsWhiteSpace(child)) continue;
    if (list) {
      if (list->XSD().empty()) list->LoadFromXSD(root.XSD(), list->Name(), NodeName(child));
      if (position == list->Count()) list->AddProduct();
      ReadProduct(child, list->Items(position++), root);
    } else if (TqbElement& element = product[NodeName(child)]; element.Kind == TqbElementKind::ekObjectList) {
      ReadProduct(child, As<TqbProductList>(element), root);
    } else {
      element.SetAsString(ReadValue(child));
    }
  }
}

}  // namespace

std::string ProductToXml(const TqbElement& product) {
  std::string xml;
  if (const auto* record = dynamic_cast<const TqbProduct*>(&product)) WriteProduct(*record, xml);
  return xml;
}

void XmlToProduct(std::string_view xml, TqbProduct& product) {
  const auto document = XmlDocument::TryParse(ProtectCarriageReturns(TrimView(xml)));
  if (!document) throw Exception(Fmt("Xml do produto Inválido: %s.", xml));
  ReadProduct(document->Root(), product, product);
}

std::string EscapeXmlValue(std::string_view value) {
  if (IsOneCDataSection(value)) return std::string(value);
  return ReplaceEach(value, {{"<", "&lt;"}, {">", "&gt;"}, {"'", "&apos;"}, {"\"", "&quot;"}, {"&", "&amp;"}});
}

std::string UnescapeXmlValue(std::string_view value) {
  if (IsOneCDataSection(value)) return std::string(value);
  return ReplaceEach(value, {{"&lt;", "<"}, {"&gt;", ">"}, {"&apos;", "'"}, {"&quot;", "\""}, {"&amp;", "&"}});
}

}  // namespace kmr
