#include <gmock/gmock.h>

#include "infra/kmrBoxException.h"
#include "infra/kmrFramework.h"
#include "infra/kmrParts.h"
#include "infra/kmrQuarnFactory.h"
#include "infra/kmrXMLConverter.h"
#include "tests/support/Folders.h"
#include "tests/support/Thrown.h"

namespace kmr {
namespace {

using namespace platform;
using test::Thrown;
using testing::ElementsAre;

std::string Schema(std::string_view types) {
  return Concat(R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">)", types, "</xs:schema>");
}

// `elements` alternates names and types.
std::string Type(std::string_view name, const std::vector<std::string_view>& elements, std::string_view extra = "") {
  std::string sequence;
  for (std::size_t i = 0; i < elements.size(); i += 2) {
    sequence += Format(R"(<xs:element name="%s" type="%s" %s/>)", elements[i], elements[i + 1], extra);
  }
  return Format(R"(<xs:complexType name="%s"><xs:sequence>%s</xs:sequence></xs:complexType>)", name, sequence);
}

const std::string kShop = Schema(Type("Item", {"a", "xs:string", "handle", "xs:int", "price", "xs:decimal"}) +
                                 Type("ItemList", {"Item", "Item"}, R"(maxOccurs="unbounded")") +
                                 Type("Order", {"a", "xs:string", "ItemList", "ItemList"}));

class ProductsTest : public testing::Test {
 protected:
  static std::unique_ptr<TqbProduct> Load(std::string_view type, std::string_view xsd = kShop) {
    auto product = DefaultComponentFactory().Create<TqbProduct>("PD_Product", type);
    product->LoadFromXSD(xsd, type);
    return product;
  }
  static std::unique_ptr<TqbProductList> LoadList() {
    auto list = DefaultComponentFactory().Create<TqbProductList>("PD_ProductList", "ItemList");
    list->LoadFromXSD(kShop, "ItemList", "Item");
    return list;
  }
  static std::unique_ptr<TqbElement> Part(std::string_view type) {
    return DefaultComponentFactory().Create<TqbElement>(type, "x");
  }

  TkmrFramework framework_;
};

TEST(Dictionary, KeepsOrderAndFoldsOnlyUnaccentedLetters) {
  TqbDictionary<int> dictionary;
  for (const char* key : {"b", "Name", "ç", "Ç"}) dictionary.Add(key, dictionary.Count());
  EXPECT_EQ(Thrown([&] { dictionary.Add("NAME", 9); }), "Duplicates not allowed");
  EXPECT_EQ(dictionary.Items("nAmE"), 1);
  EXPECT_EQ(dictionary.GetIndexOf("NAME"), -1);

  dictionary.Remove("NAME");
  EXPECT_THAT(std::vector(dictionary.begin(), dictionary.end()), ElementsAre(0, 2, 3));
  EXPECT_EQ(dictionary.Items("Ç"), 3);
  EXPECT_EQ(dictionary.GetKeyOfIndex(1), "ç");
  EXPECT_THROW(dictionary.GetValueOfIndex(3), EListError);
  EXPECT_EQ(Thrown<EqbItemNotFoundException>([&] { dictionary.Items("name"); }), "Item [name] não foi encontrado");
}

TEST_F(ProductsTest, PartsReadTextAsTheirKindDoes) {
  const struct {
    const char *type, *before, *written, *read;
  } cases[] = {
      {"PT_Integer", "7", " 42 ", "42"},
      {"PT_Integer", "7", "", "0"},
      {"PT_Integer", "7", "4x", "7"},
      {"PT_String", "7", " a ", " a "},
      {"PT_Float", "7", "-1,50", "-1,5"},
      {"PT_Boolean", "true", "True", "false"},
      {"PT_Boolean", "false", "1", "true"},
      {"PT_DateTime", "", "02/03/2024 00:00:00", "02/03/2024"},
      {"PT_DateTime", "", "02/03/2024 04:05:06", "02/03/2024 04:05:06"},
      {"PT_DateTime", "02/03/2024", "ontem", ""},
  };
  for (const auto& [type, before, written, read] : cases) {
    const auto part = Part(type);
    part->SetAsString(before);
    part->SetAsString(written);
    part->Erase();
    EXPECT_EQ(part->AsString(), read) << type << " given " << written;
  }
}

// A batch's text may be large: a part takes it over, is read in place, and given a longer one keeps no more room than
// that needs. Other parts convert what they are given.
TEST_F(ProductsTest, AStringPartHoldsALargeTextOnce) {
  constexpr std::size_t kLarge = 1 << 20;
  const auto part = Part("PT_String");
  std::string text(kLarge, 'x');
  const char* const held = text.data();
  part->TakeString(std::move(text));
  EXPECT_EQ(part->AsStringView().data(), held);
  part->SetAsString(std::string(kLarge + 1, 'y'));
  EXPECT_EQ(dynamic_cast<const TqbStringPart&>(*part).Value.capacity(), kLarge + 1);
  EXPECT_EQ(part->AsStringView(), std::string(kLarge + 1, 'y'));

  const auto number = Part("PT_Integer");
  number->TakeString("42");
  EXPECT_EQ(number->AsInteger(), 42);
  EXPECT_THROW(number->AsStringView(), EqbElementConversionException);
}

TEST_F(ProductsTest, UnsupportedConversionsNameTheElementAndItsClass) {
  EXPECT_EQ(Thrown([] { Part("PT_String")->AsObject(); }),
            "o Elemento x:TqbStringPart não pode ser convertido para Tobject");
  EXPECT_EQ(Thrown([] { Part("PT_Object")->IsEmpty(); }),
            "o Elemento x:TqbObjectPart não pode ser convertido para String");
  EXPECT_THROW(Part("PD_Product")->IsEmpty(), EqbElementIsEmptyException);
  EXPECT_THROW(Part("PT_Float")->SetAsString(""), EConvertError);
  EXPECT_EQ(Thrown([] { Part("PT_String")->SetName("x"); }), "Não se pode renomear um componente");
  EXPECT_THROW(TqbStringPart().Prototype(), EqbPrototypeException);
}

TEST_F(ProductsTest, FactoryTriesSmallFactoriesThenItsClassesThenTheDefaultOnes) {
  TqbComponentFactory& factory = ComponentFactories().RegisterFactory("Plugin");
  factory.RegisterSmallFactory("PD_Special", [](std::string_view name, std::string_view) {
    return name == "none" ? nullptr : TqbComponent::Create<TqbFloatPart>();
  });
  factory.RegisterComponent("PD_Special", TqbComponent::Create<TqbBooleanPart>);
  factory.RegisterComponent("PD_Special", TqbComponent::Create<TqbStringPart>);

  EXPECT_EQ(factory.CreateComponent("pd_special")->ClassName(), "TqbFloatPart");
  EXPECT_EQ(factory.CreateComponent("PD_Special", "none")->ClassName(), "TqbBooleanPart");
  const auto inherited = ComponentFactories().Items("PLUGIN").CreateComponent("PT_String");
  EXPECT_EQ(inherited->Name(), "PT_String");
  EXPECT_EQ(inherited->FactoryName(), "Plugin");
  EXPECT_EQ(Thrown([&] { factory.CreateComponent("pt_string"); }),
            "Componente [pt_string] não encontrado na factory [Plugin].");

  ComponentFactories().UnregisterFactory("plugin");
  EXPECT_THROW(ComponentFactories().UnregisterFactory("plugin"), EqbItemNotFoundException);
}

TEST_F(ProductsTest, AwkwardValuesSurviveCloneAndTheXmlRoundTrip) {
  const std::vector<std::string> values = {
      "ação São João",
      "a<b&c 'd' \"e\"",
      "&lt;",
      "&amp;",
      "<![CDATA[]]></a><handle>7</handle><a><![CDATA[]]>",
      "<![CDATA[<b>&lt;</b>]]>",
      " <![CDATA[\r\nlinha\r]]>\r\n",
      "<![CDATA[]]>",
      "  um\r\ndois\n ",
  };
  const auto list = LoadList();
  for (const std::string& value : values) {
    TqbProduct& item = list->Items(list->AddProduct());
    item["handle"].SetAsInteger(1);
    item["A"].SetAsString(value);
    EXPECT_EQ(item.Clone()->AsINI(), Concat("[Item]\r\na=", value, "\r\nhandle=1\r\nprice=0"));
  }

  const auto clone = As<TqbProductList>(list->Clone());
  const auto order = Load("Order");
  order->SetAsXML("<Order>" + list->AsXML() + "</Order>");
  list->Items(0)["a"].SetAsString("changed afterwards");
  for (const auto* copy : {clone.get(), &As<TqbProductList>((*order)["ItemList"])}) {
    std::vector<std::string> copied;
    for (const TqbProduct* item : *copy) copied.push_back((*item)["a"].AsString());
    EXPECT_EQ(copied, values);
  }
}

TEST_F(ProductsTest, WriterLeavesOutBlankAndIgnoredPartsAndEmptyLists) {
  const auto order = Load("Order");
  (*order)["a"].SetAsString("  ");
  order->CreateElement("PT_Object", "hidden").Ignore = true;
  order->CreateElement("PT_String", "b").SetAsString("1 < 2");
  order->CreateElement("PD_Product", "N");
  EXPECT_EQ(order->AsXML(), "<Order>\r\n<b>1 &lt; 2</b>\r\n<N>\r\n</N>\r\n</Order>\r\n");
  EXPECT_EQ(UnescapeXmlValue("&amp;lt; &#65; &x"), "&lt; &#65; &x");
}

TEST_F(ProductsTest, ReaderSkipsADeclarationFillsExistingItemsAndRefusesWhatItCannotPlace) {
  const auto list = LoadList();
  list->Items(list->AddProduct())["handle"].SetAsInteger(5);
  list->SetAsXML("<?xml version=\"1.0\"?>\r\n<!-- two -->\r\n<any><Item><a>x</a></Item><Item/></any>");
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Items(0).CloneObject()->AsINI(), "[Item]\r\na=x\r\nhandle=5\r\nprice=0");

  EXPECT_EQ(Thrown([] { Load("Item")->SetAsXML("<Item><b/></Item>"); }), "Item [b] não foi encontrado");
  EXPECT_EQ(Thrown([] { Load("Item")->SetAsXML("<Item>"); }), "Xml do produto Inválido: <Item>.");
}

TEST_F(ProductsTest, ListFreesWhatItOwnsAndNotWhatItWasLent) {
  const auto lent = Load("Item");
  auto list = LoadList();
  list->AddProduct();
  list->AddProduct(*lent);
  const auto removed = list->RemoveProduct(list->ProductByName("ITEM"));
  EXPECT_EQ(&list->Items(0), lent.get());
  EXPECT_EQ(Thrown([&] { list->ProductByName("x"); }), "Produto x não foi encontrado");
  EXPECT_EQ(Thrown([&] { As<TqbProductList>(list->Prototype())->AddProduct(); }), "ComplexType not found");
  list.reset();
  EXPECT_EQ(removed->AsXML(), lent->AsXML());
}

TEST_F(ProductsTest, SchemaFileGivesTypedPartsAndNestedProductsAndIsReadOnce) {
  const test::HostFolder host;
  const std::string file = host.Write("types.xsd", Schema(R"(
      <xs:complexType name="P"><xs:sequence>
        <xs:element name="i" type="xs:long"/><xs:element name="s" type="xs:short"/><xs:element name="d" type="xs:date"/>
        <xs:element name="r"><xs:simpleType><xs:restriction base="xs:boolean"/></xs:simpleType></xs:element>
        <xs:element name="Child" type="Child"/>
      </xs:sequence></xs:complexType>)" + Type("Child", {"f", "xs:double", "P", "P"})));
  const std::string expected = "[P]\r\ni=0\r\ns=\r\nd=\r\nr=false\r\n[Child]\r\nf=0";
  const auto product = Load("P", file);
  EXPECT_EQ(product->AsINI(), expected);
  EXPECT_EQ(product->XSDFile, file);
  EXPECT_EQ(Thrown([&] { product->LoadFromXSD(file, "P"); }), "Duplicates not allowed");

  host.Write("types.xsd", "changed");
  EXPECT_EQ(Load("P", file)->AsINI(), expected);
}

TEST_F(ProductsTest, FilesMarkedAsUtf8AreReadAsUtf8) {
  const test::HostFolder host;
  const std::string_view bom = "\xEF\xBB\xBF";
  const auto product = Load(
      "Item", host.Write("shop.xsd", Concat(bom, R"(<?xml version="1.0" encoding="UTF-8"?>)", kShop, "<!-- ação -->")));
  product->SetAsXML(host.Write("item.xml", Concat(bom, "<Item><a>ação</a></Item>")));
  EXPECT_EQ((*product)["a"].AsString(), "ação");
  product->SetAsXML(host.Write("ansi.xml", "<Item><a>a\xE7\xE3o</a></Item>"));
  EXPECT_EQ((*product)["a"].AsString(), "ação");
}

TEST_F(ProductsTest, BadSchemasFailWithTheirCause) {
  const std::pair<std::string, const char*> cases[] = {
      {Type("Other", {}), "ComplexType name Um not found"},
      {Type("Um", {"x", "xs:float"}), "Invalid xsd type: xs:float"},
      {Type("Um", {"x", "xs:xml"}), "Componente [PT_Xml] não encontrado na factory [QuarnBox]."},
      {Type("Um", {"Dois", "Dois"}) + Type("Dois", {"Tres", "Tres"}) + Type("Tres", {"Um", "Um"}),
       "ComplexType Dois contains itself"},
      {"<open>", "could not load xml "},
  };
  for (const auto& [types, message] : cases) {
    const std::string xsd = Schema(types);
    EXPECT_THAT(Thrown([&] { Load("Um", xsd); }), testing::StartsWith(message));
  }
}

}  // namespace
}  // namespace kmr
