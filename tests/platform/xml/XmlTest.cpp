#include <gmock/gmock.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/runtime/Cache.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"
#include "platform/xml/PreparedSchemaText.h"
#include "platform/xml/Schema.h"
#include "platform/xml/Xml.h"
#include "tests/support/Folders.h"
#include "tests/support/Thrown.h"

namespace kmr::platform {
namespace {

using testing::HasSubstr;

TEST(Xml, ANodeCarriesOnlyTheNamespacesThatItUses) {
  const auto document = XmlDocument::Parse(
      "<?xml version='1.0' encoding='ISO-8859-1'?>"
      "<a xmlns='urn:a' xmlns:unused='urn:u'><b x='é'> <c>ação &amp; &lt;</c>\n</b></a><!--end-->");
  const XmlNode b = document.Root().Child("b");
  EXPECT_EQ(b.Xml(), "<b xmlns=\"urn:a\" x=\"é\"> <c>ação &amp; &lt;</c>\n</b>");
  EXPECT_EQ(b.Descendant("c").Text(), "ação & <");
  EXPECT_EQ(b.Child("absent").Child("deeper").Text(), "");
  EXPECT_EQ(document.Node().LastChild().Xml(), "<!--end-->");
}

TEST(Xml, RefusesWhatIsIllFormedOrHasADoctype) {
  const std::string refused[] = {"",
                                 "<a>",
                                 "<a/><b/>",
                                 "<p:a/>",
                                 "<a>\xE7</a>",
                                 std::string("<a/>\0junk", 9),
                                 "<!DOCTYPE a [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><a>&e;</a>"};
  for (const std::string& text : refused) {
    EXPECT_FALSE(XmlDocument::TryParse(text)) << text;
    EXPECT_THROW(XmlDocument::Parse(text), EXmlParseError) << text;
  }
  EXPECT_THAT(test::Thrown([] { XmlDocument::Parse("<a>\n<b></a>"); }), HasSubstr("(linha 2)"));
}

// Parts are read as the text that they make, whatever their sizes: the parser asks for more than one holds, and less.
TEST(Xml, ReadsPartsAsTheTextThatTheyMake) {
  const std::string large(100'000, 'x');
  const std::vector<std::string_view> parts = {"", "<root>", "<a>", large, "</a>\n<b c='1'/>", "", "</root>"};
  const XmlDocument document = XmlDocument::Parse(parts);
  EXPECT_EQ(document.Root().Descendant("a").Text(), large);
  EXPECT_EQ(document.Root().Descendant("b").Attribute("c"), "1");
  // A problem is placed, and quoted, in the whole text.
  const std::vector<std::string_view> broken = {"<root>\n", "<a>", "\n<b></a>", "</root>"};
  try {
    XmlDocument::Parse(broken);
    ADD_FAILURE() << "parsed";
  } catch (const EXmlParseError& error) {
    EXPECT_THAT(error.what(), HasSubstr("(linha 3)"));
    EXPECT_EQ(error.SourceLine, "<b></a></root>");
  }
  std::string crowded = "<c";
  for (int i = 0; i <= kMaxAttributesPerElement; ++i) crowded += Format(" a%d='%d'", i, i);
  crowded += "/>";
  const std::vector<std::string_view> crowding = {"<root>\n", "<a/>\n\n", crowded, "</root>"};
  try {
    XmlDocument::Parse(crowding);
    ADD_FAILURE() << "parsed";
  } catch (const EXmlParseError& error) {
    EXPECT_THAT(error.what(), HasSubstr("(linha 4)"));
  }
}

// The declarations in scope at an element are those on it and on its ancestors, a prefix declared again included.
TEST(Xml, CountsTheMostNamespacesInScopeAtAnElementAsItParses) {
  const std::pair<std::string_view, std::size_t> cases[] = {
      {"<a/>", 0},
      {R"(<a xmlns="urn:a"><b xmlns:p="urn:p"/><c xmlns:q="urn:q" xmlns:r="urn:r"/></a>)", 3},
      {R"(<a xmlns:p="urn:p"><b xmlns:p="urn:p"><c xmlns:p="urn:other"/></b><d/></a>)", 3},
  };
  for (const auto& [text, most] : cases) EXPECT_EQ(XmlDocument::Parse(text).MostNamespacesInScope(), most) << text;
  const std::vector<std::string_view> parts = {R"(<n xmlns:p="urn:p"/>)", R"(<n xmlns:q="urn:q"/>)"};
  EXPECT_EQ(XmlDocument::ParseWithin("root", parts).MostNamespacesInScope(), 1);
  EXPECT_EQ(XmlDocument::CopyOf(XmlDocument::Parse("<a/>").Root()).MostNamespacesInScope(), std::nullopt);
}

// Quoted values are counted, so that a ">" or a quote inside one, a namespace declaration or a comment is told right.
std::string WithAttributes(std::string_view element, int count) {
  std::string attributes = " xmlns:p=\"urn:p\" p:b='>\"'";
  for (int i = 2; i < count; ++i) attributes += Format(" a%d=\"%d\"", i, i);
  return Concat("<", element, attributes, "/>");
}

TEST(Xml, ReadsAnElementWithAsManyAttributesAsItMayHave) {
  const std::string comment = Concat("<!--", WithAttributes("c", 2 * kMaxAttributesPerElement), "-->");
  const XmlDocument document =
      XmlDocument::Parse(Concat("<a>", comment, WithAttributes("b", kMaxAttributesPerElement), "</a>"));
  EXPECT_EQ(document.Root().Child("b").Attributes().size(), kMaxAttributesPerElement - 1);
}

TEST(Xml, NamesInItsOwnWordsWhatItRefusesForALimitOrADoctype) {
  std::string deep;
  for (int level = 0; level < 300; ++level) deep = Concat("<a>", deep, "</a>");
  const std::pair<std::string, std::string_view> cases[] = {
      {Concat("<a>\n", WithAttributes("p:ide", kMaxAttributesPerElement + 1), "</a>"),
       "O elemento ide tem mais de 64 atributos, além do que um leiaute permite"},
      {"<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", "O XML não pode ter DOCTYPE"},
      {"<lote><!DOCTYPE a SYSTEM 'http://example.com/a.dtd'><a/></lote>", "O XML não pode ter DOCTYPE"},
      {deep, "O XML tem elementos aninhados em mais de 256 níveis, além do que um leiaute permite"},
      {"<lote><a></b></lote>", "O elemento a, aberto na linha 1, é fechado por </b>"},
      {"<lote>\n<a>A & B</a></lote>", "Falta um nome depois de '<' ou '&' (um '&' do texto se escreve &amp;)"},
      {"<lote><a>&x;</a></lote>", "A entidade &x; não está definida"},
      {"<lote><a v=1/></lote>", "O valor de um atributo deve vir entre aspas"},
      {"<lote><a>\n<b>", "O elemento b não é fechado antes do fim do XML"},
  };
  for (const auto& [text, reason] : cases) {
    try {
      XmlDocument::Parse(text);
      ADD_FAILURE() << reason;
    } catch (const EXmlParseError& error) {
      EXPECT_EQ(error.Reason, reason);
    }
  }
}

// Inside the wrapper that a caller puts around a batch, a reason names only what the text holds, at its own lines.
TEST(Xml, AReasonNamesNoWrapperAroundTheText) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"<a>\n<b>x</b>\n<c>cut", "O elemento c não é fechado antes do fim do XML (linha 3)"},
      {"<a/>\n</b>", "A marca </b> fecha um elemento que não foi aberto (linha 2)"},
      {"<a>\n</b>", "O elemento a, aberto na linha 1, é fechado por </b> (linha 2)"},
  };
  for (const auto& [text, message] : cases) {
    try {
      XmlDocument::ParseWithin("lote", std::span(&text, 1));
      ADD_FAILURE() << message;
    } catch (const EXmlParseError& error) {
      EXPECT_EQ(error.Message(), message);
    }
  }
  // Parts are read one after the other.
  const std::string_view parts[] = {"<a/>", "<b/>"};
  EXPECT_EQ(XmlDocument::ParseWithin("lote", parts).Root().Child("b").LocalName(), "b");
}

// The parser's own bound of 10 MB on a text would have a large note refused for a lack of memory.
TEST(Xml, ReadsATextOfAnyLengthWithinTheInputBound) {
  const std::string text(12'000'000, 'x');
  EXPECT_EQ(XmlDocument::Parse(Concat("<a>", text, "</a>")).Root().Text().size(), text.size());
  try {
    XmlDocument::Parse(Concat("<lote><a>", text, "</b></lote>"));
    ADD_FAILURE();
  } catch (const EXmlParseError& error) {
    EXPECT_EQ(error.Reason, "O elemento a, aberto na linha 1, é fechado por </b>");
  }
}

TEST(Xml, SelectsByXPathWithPrefixes) {
  const auto document = XmlDocument::Parse("<a xmlns='urn:a'><b n='1'/><c><b n='2'/></c></a>");
  const auto namespaces = ParseNamespaceDeclarations("xmlns:p='urn:a' xmlns:q=\"urn:q\"");
  EXPECT_EQ(document.Node().Select("//p:b", namespaces), document.Node().Descendants("b"));
  EXPECT_EQ(document.Node().SelectFirst("p:a/p:c/p:b/@n", namespaces).Text(), "2");
  for (const char* bad : {"//[", "//p:b", "count(/)", "nothing()"}) {
    EXPECT_THROW(document.Node().Select(bad), EXmlError) << bad;
  }
}

// One step may select some ten million nodes at most (the library's list of them stops doubling there), and one that
// would select more is told as that limit, not as a bad expression.
TEST(Xml, AnExpressionThatPassesTheLibrarysLimitOfNodesIsToldSo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "ten million nodes under the sanitizer's shadow memory would take gigabytes";
#endif
  std::string elements;
  for (int i = 0; i < 10'500'000; ++i) elements += "<a/>";
  const XmlDocument document = XmlDocument::Parse(Concat("<r>", elements, "</r>"));
  elements = {};
  EXPECT_THAT(test::Thrown<EXmlError>([&] { document.Node().Select("//@Id"); }),
              HasSubstr("A expressão XPath //@Id seleciona mais de 10000000 nós, o limite da biblioteca de XML"));
  EXPECT_THAT(test::Thrown<EXmlError>([&] { document.Node().Select("//a["); }), HasSubstr("Expressão XPath inválida"));
}

class Schemas : public testing::Test {
 protected:
  static std::string Xsd(std::string_view body) {
    return Concat("<s:schema xmlns:s='http://www.w3.org/2001/XMLSchema'>", body, "</s:schema>");
  }

  void WriteType(std::string_view base) {
    host_.Write("pasta ç%20/types.xsd",
                Xsd(Concat("<s:simpleType name='T'><s:restriction base='s:", base, "'/></s:simpleType>")));
  }

  test::HostFolder host_;
  const std::string path_ =
      host_.Write("pasta ç%20/main.xsd", Xsd("<s:include schemaLocation='Types.xsd'/><s:element name='a' type='T'/>"));
};

TEST_F(Schemas, AreSharedUntilAnIncludedFileChanges) {
  WriteType("int");
  const auto document = XmlDocument::Parse("<a>x</a>");
  EXPECT_EQ(LoadSchema(path_), LoadSchema(path_));
  const auto violations = LoadSchema(path_)->Validate(document);
  ASSERT_EQ(violations.size(), 1U);
  EXPECT_EQ(violations[0].element, document.Root());
  WriteType("string");
  EXPECT_TRUE(LoadSchema(path_)->Validate(document).empty());
}

TEST_F(Schemas, SeeAnElementOfItsOwnAsTheRootOfItsCopyAndLeaveItsTreeAsItWas) {
  host_.Write("pasta ç%20/types.xsd", Xsd("<s:complexType name='T'><s:sequence><s:element name='b' minOccurs='0'/>"
                                          "</s:sequence><s:attribute name='Id' type='s:ID'/></s:complexType>"));
  // Each `a` learns its Id from the check, and would clash with the other were the Id not forgotten.
  const std::string text = "<r><!--c--><a Id='k'><b/></a><a Id='k'/><n:a xmlns:n='urn:n' Id='k'/></r>";
  const auto document = XmlDocument::Parse(text);
  const std::string before = document.Xml();
  for (const XmlNode element : document.Root().Children()) {
    UseAsDocumentOfItsOwn(element, [&](XmlNode alone) {
      EXPECT_FALSE(alone.Parent().IsElement());
      EXPECT_EQ(alone.Select("//*").size(), alone.Descendants("b").size() + 1);
      EXPECT_EQ(LoadSchema(path_)->Validate(alone).size(), element.NamespaceUri().empty() ? 0U : 1U);
    });
  }
  EXPECT_EQ(document.Xml(), before);

  // What an ancestor declares for the element, the copy declares on its root.
  const auto nested = XmlDocument::Parse("<r xmlns='urn:r'><a/><a xmlns='urn:r'/></r>");
  for (const XmlNode element : nested.Root().Children())
    UseAsDocumentOfItsOwn(element, [](XmlNode alone) { EXPECT_EQ(alone.Xml(), R"(<a xmlns="urn:r"/>)"); });
}

TEST_F(Schemas, NameTheFileThatFails) {
  const std::string remote = host_.Write("remote.xsd", Xsd("<s:include schemaLocation='http://127.0.0.1:1/x.xsd'/>"));
  for (const std::string& path : {path_, remote, host_.Path("absent.xsd")}) {
    EXPECT_THAT(test::Thrown<SchemaError>([&] { LoadSchema(path); }), HasSubstr(path));
  }
}

TEST_F(Schemas, ServeConcurrentValidations) {
  WriteType("int");
  std::vector<std::jthread> threads(8);
  for (std::jthread& thread : threads) {
    thread = std::jthread([&] {
      for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(LoadSchema(path_)->Validate(XmlDocument::Parse(i % 2 ? "<a>x</a>" : "<a>1</a>")).size(), i % 2U);
      }
    });
  }
}

// A compilation started ahead is the one that the loads then share, and its failure is theirs.
TEST_F(Schemas, ConcurrentLoadsTakeTheCompilationStartedAheadAndItsFailure) {
  WriteType("int");
  CompileSchemaAhead(path_);
  CompileSchemaAhead(path_);
  std::vector<std::shared_ptr<const Schema>> loaded(8);
  {
    std::vector<std::jthread> threads;
    for (auto& schema : loaded) threads.emplace_back([&] { schema = LoadSchema(path_); });
  }
  for (const auto& schema : loaded) EXPECT_EQ(schema, loaded.front());
  EXPECT_EQ(loaded.front()->Validate(XmlDocument::Parse("<a>x</a>")).size(), 1U);

  const std::string broken = host_.Write("broken.xsd", Xsd("<s:element name='a' type='Nenhum'/>"));
  CompileSchemaAhead(broken);
  EXPECT_THAT(test::Thrown<SchemaError>([&] { LoadSchema(broken); }), HasSubstr(broken));
}

// A schema file's text is prepared once for all processes, and taken for the file only as it stands: neither after the
// file changes in place or is replaced, nor when what was kept is damaged or cut short.
TEST(PreparedSchemaTexts, AreTakenOnlyForTheFileAsItStands) {
  const test::HostFolder host;
  const auto schema = [&](std::string_view name, std::string_view pattern) {
    return host.Write(name, Concat("<s:schema xmlns:s='http://www.w3.org/2001/XMLSchema'><s:element name='a'>"
                                   "<s:simpleType><s:restriction base='s:string'><s:pattern value='",
                                   pattern, "'/></s:restriction></s:simpleType></s:element></s:schema>"));
  };
  const auto settle = [] { std::this_thread::sleep_for(kSettlingTime + std::chrono::milliseconds(10)); };
  // The pattern that refuses the value, as the message names it; empty when the value is accepted.
  const auto refusing = [](const std::string& path, std::string_view value) -> std::string {
    ClearCache();  // as in a process of its own
    const auto violations = LoadSchema(path)->Validate(XmlDocument::Parse(Concat("<a>", value, "</a>")));
    if (violations.empty()) return "";
    const std::string& message = violations.front().message;
    return message.substr(message.find("pattern '"));
  };
  const std::string two = schema("dois.xsd", "[0-9]{2}");
  const std::string three = schema("tres.xsd", "[0-9]{3}");
  settle();
  EXPECT_EQ(refusing(two, "123"), "pattern '[0-9]{2}'.");
  EXPECT_EQ(refusing(three, "12"), "pattern '[0-9]{3}'.");
  const std::string kept = PreparedSchemaTextPath(ResolvePath(two));
  const std::string as_prepared = ReadFile(kept);

  // What was kept is what a load takes, patterns as written and all: here, another file's under this one's heading.
  const auto heading = [](const std::string& text) {
    std::size_t end = 0;
    for (int line = 0; line < 4; ++line) end = text.find('\n', end) + 1;
    return text.substr(0, end);
  };
  const std::string of_three = ReadFile(PreparedSchemaTextPath(ResolvePath(three)));
  WriteFile(kept, heading(as_prepared) + of_three.substr(heading(of_three).size()));
  EXPECT_EQ(refusing(two, "12"), "pattern '[0-9]{3}'.");

  // Damaged, cut short or empty, it is not taken, and is prepared anew.
  std::string damaged = as_prepared;
  damaged[damaged.rfind("[0-9]")] = 'x';
  for (const std::string& bytes : {damaged, as_prepared.substr(0, as_prepared.size() / 2),
                                   as_prepared.substr(0, as_prepared.size() - 1), std::string()}) {
    WriteFile(kept, bytes);
    EXPECT_EQ(refusing(two, "123"), "pattern '[0-9]{2}'.") << bytes.size();
    EXPECT_EQ(ReadFile(kept), as_prepared);
  }

  // Changed in place to a text of the same size, then replaced: each is judged by its new text at once.
  {
    std::fstream in_place(two, std::ios::in | std::ios::out);
    in_place.seekp(static_cast<std::streamoff>(ReadFile(two).find("{2}") + 1));
    in_place << '4';
  }
  EXPECT_EQ(refusing(two, "123"), "pattern '[0-9]{4}'.");
  settle();
  EXPECT_EQ(refusing(two, "123"), "pattern '[0-9]{4}'.");
  schema("dois.xsd", "[0-9]{5}");
  EXPECT_EQ(refusing(two, "123"), "pattern '[0-9]{5}'.");
}

}  // namespace
}  // namespace kmr::platform
