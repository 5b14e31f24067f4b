#include "infra/kmrXSDConverter.h"

#include <algorithm>
#include <map>
#include <optional>

#include "infra/kmrException.h"
#include "infra/kmrQuarnFactory.h"
#include "infra/kmrXMLUtils.h"
#include "platform/runtime/Cache.h"

namespace kmr {

using namespace platform;

namespace {

constexpr std::pair<std::string_view, std::string_view> kPartNames[] = {
    {"xs:string", "PT_String"}, {"xs:short", "PT_String"},    {"xs:long", "PT_Integer"},
    {"xs:int", "PT_Integer"},   {"xs:integer", "PT_Integer"}, {"xs:dateTime", "PT_DateTime"},
    {"xs:date", "PT_DateTime"}, {"xs:boolean", "PT_Boolean"}, {"xs:double", "PT_Float"},
    {"xs:decimal", "PT_Float"}, {"xs:xml", "PT_Xml"},
};

struct SchemaElement {
  std::string name;
  std::string type;  // the base of an inline simple type
  bool complex = false;
};

// What the loader needs of a schema, without the document, so that threads can share it.
struct RecordSchema {
  std::map<std::string, std::string, std::less<>> type_markup;  // also of inline types, under their element's name
  std::map<std::string, std::vector<SchemaElement>, std::less<>> sequences;  // of named types only
};

// The node's own attribute, or else the first of that name below it.
std::string FirstAttribute(XmlNode node, std::string_view name) {
  if (std::optional<std::string> own = node.FindAttribute(name)) return *std::move(own);
  for (const XmlNode below : node.Descendants({})) {
    if (std::optional<std::string> found = below.FindAttribute(name)) return *std::move(found);
  }
  return {};
}

SchemaElement ReadElement(XmlNode node, const RecordSchema& schema) {
  SchemaElement element{.name = FirstAttribute(node, "name")};
  const bool simple_typed = static_cast<bool>(node.Descendant("simpleType"));
  element.type = FirstAttribute(node, simple_typed ? "base" : "type");
  element.complex =
      !simple_typed && (schema.type_markup.contains(element.type) || node.Child().QualifiedName() == "xs:complexType");
  return element;
}

std::shared_ptr<const RecordSchema> ParseSchema(std::string_view xsd) {
  TkmrXPath query;
  query.SetXml(xsd);
  query.AddNameSpace("xmlns:xs='http://www.w3.org/2001/XMLSchema'");
  auto schema = std::make_shared<RecordSchema>();

  query.SelectNodes("//xs:complexType[@name]");
  for (const XmlNode type : query.SelectedNodes) schema->type_markup.emplace(type.Attribute("name"), type.Xml());
  query.SelectNodes("//xs:element[@name]/xs:complexType");
  for (const XmlNode type : query.SelectedNodes)
    schema->type_markup.emplace(type.Parent().Attribute("name"), type.Xml());

  query.SelectNodes("//xs:complexType[@name]/xs:sequence/xs:element");
  for (const XmlNode element : query.SelectedNodes) {
    schema->sequences[element.Parent().Parent().Attribute("name")].push_back(ReadElement(element, *schema));
  }
  return schema;
}

class ProductLoader {
 public:
  explicit ProductLoader(const RecordSchema& schema) : schema_(schema) {}

  void LoadRoot(TqbProduct& product, std::string_view type) {
    if (type.empty()) type = product.Name();
    Markup(product.Name(), type);  // a list needs its type to exist too
    if (product.Kind != TqbElementKind::ekObjectList) LoadSequence(product, type, false);
  }

 private:
  const std::string& Markup(std::string_view name, std::string_view type) const {
    const auto found = schema_.type_markup.find(name);
    if (found == schema_.type_markup.end()) throw EkmrException(Fmt("ComplexType name %s not found", type));
    return found->second;
  }

  void LoadSequence(TqbProduct& product, std::string_view type, bool parts_only) {
    const auto sequence = schema_.sequences.find(type);
    if (sequence == schema_.sequences.end()) return;
    for (const SchemaElement& element : sequence->second) {
      if (!element.complex) {
        product.CreateElement(XsdTypeToPartName(element.type), element.name);
      } else if (!parts_only) {
        LoadNested(product, element);
      }
    }
  }

  void LoadNested(TqbProduct& parent, const SchemaElement& element) {
    const std::string& type = element.type.empty() ? element.name : element.type;
    const std::string& markup = Markup(element.name, type);
    if (Contains(markup, "unbounded")) {
      parent.ElementList.Add(element.name,
                             DefaultComponentFactory().Create<TqbElement>("PD_ProductList", element.name));
      return;
    }
    if (std::ranges::count(path_, &element) > 0) throw EkmrException(Fmt("ComplexType %s contains itself", type));

    parent.ElementList.Add(element.name, DefaultComponentFactory().Create<TqbElement>("PD_Product", type));
    path_.push_back(&element);
    // A type that mentions its parent would lead straight back to it.
    LoadSequence(As<TqbProduct>(parent[element.name]), type, Contains(markup, parent.Name()));
    path_.pop_back();
  }

  const RecordSchema& schema_;
  std::vector<const SchemaElement*> path_;
};

}  // namespace

void LoadProductFromXsd(std::string_view xsd, TqbProduct& product, std::string_view complex_type_name) {
  const auto schema = CachedByKey<RecordSchema>(xsd, [&] { return ParseSchema(xsd); });
  ProductLoader(*schema).LoadRoot(product, complex_type_name);
}

std::string_view XsdTypeToPartName(std::string_view type) {
  for (const auto& [schema_type, part_name] : kPartNames) {
    if (schema_type == type) return part_name;
  }
  throw EkmrException(Fmt("Invalid xsd type: %s", type));
}

}  // namespace kmr
