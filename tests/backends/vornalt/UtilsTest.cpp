#include <gmock/gmock.h>

#include "backends/vornalt/kmrVornaltUtils.h"
#include "platform/runtime/Text.h"
#include "tests/support/FixedClock.h"
#include "tests/support/Folders.h"
#include "tests/support/Thrown.h"

namespace kmr::test {
namespace {

using namespace platform;
using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;
using Utils = vornalt::TkmrVornaltUtils;

TEST(VornaltUtils, RemovesAllAccentsOrOnlyTheListedOnes) {
  EXPECT_EQ(Utils::RemoveAccents("AÇÃO nº 1 à vista – pe\u0301 €"), "ACAO nº 1 a vista – pe €");
  EXPECT_EQ(Utils::DynamicRemoveAccents("Ação nº 1ª É §", "çºª§"), "Acão no 1a É §");
}

TEST(VornaltUtils, ChecksTaxNumbers) {
  EXPECT_TRUE(Utils::ValidateCPF("52998224725"));
  EXPECT_TRUE(Utils::ValidateCPF("12345678909"));
  for (const char* bad : {"", "52998224735", "52998224724", "529.982.247-25", "11111111111", "5299822472"}) {
    EXPECT_FALSE(Utils::ValidateCPF(bad)) << bad;
  }
  EXPECT_TRUE(Utils::ValidateCNPJ("11222333000181"));
  EXPECT_TRUE(Utils::ValidateCNPJ("12ABC34501DE35"));
  for (const char* bad : {"", "11222333000182", "11.222.333/0001-81", "00000000000000", "12abc34501de35"}) {
    EXPECT_FALSE(Utils::ValidateCNPJ(bad)) << bad;
  }
}

TEST(VornaltUtils, ReadsSmallValues) {
  EXPECT_EQ(DateTimeToStr(Utils::XsdDateTimeToDateTime("2024-03-01T23:30:00-04:00")), "01/03/2024 23:30:00");
  EXPECT_THROW(Utils::XsdDateTimeToDateTime(""), EConvertError);
  EXPECT_EQ(Utils::Czro("é1", 4) + Utils::Czro("123", 2) + Utils::Czro("4", -1), "00é11234");
  EXPECT_EQ(Utils::GetValueParam("VersaoManual=6.0\r\nVersao=a=b\r\n", "versao"), "a=b");
  EXPECT_EQ(Utils::RegexMatchInsensitiveMultiline(R"(^PLACA:?\s?\w+)", "x\nplaca: ABC1234 y"), "placa: ABC1234");
}

TEST(VornaltUtils, EscapeRepairsOnlyBareAmpersands) {
  const std::string sound = "<?p a&b?><a b='&quot;'>&amp;&lt;&#39;&#xE7;<![CDATA[A & B]]><!-- & --></a>";
  EXPECT_EQ(Utils::Escape(sound), sound);
  EXPECT_EQ(Utils::Escape("<a>A & B&&C &nbsp; &#; &#xG; P&D;</a>&"),
            "<a>A &amp; B&amp;&amp;C &amp;nbsp; &amp;#; &amp;#xG; P&amp;D;</a>&amp;");
  EXPECT_EQ(Utils::Unescape("&amp;lt;&#xD;&#231;"), "&lt;\rç");
}

TEST(VornaltUtils, GetValueTagScansAnyText) {
  const std::string_view replies =
      "<?xml version='1.0'?><ret><cStat>128</cStat><!-- <retEvento> --><n:retEvento v='a>b'><inf Id='1'>"
      "<cStatX>0</cStatX><cStat x=''>135</cStat><v/><cStat>136</cStat></inf></n:retEvento><x>A &amp; B</x></ret>"
      "<?xml version='1.0'?><outro><a><a>1</a>2</a></outro><aberto>";
  const std::tuple<const char*, const char*, int, const char*> cases[] = {
      {"cStat", "", 0, "128"},
      {"cStat", "retEvento", 0, "135"},
      {"cStat", "retEvento", 1, "136"},
      {"cStat", "retEvento", 2, ""},
      {"cStat", "ausente", 0, ""},
      {"x", "retEvento", 0, ""},
      {"x", "", 0, "A &amp; B"},
      {"v", "", 0, ""},
      {"a", "outro", 0, "<a>1</a>2"},
      {"aberto", "", 0, ""},
      {"cStat", "", -1, ""},
  };
  for (const auto& [tag, parent, index, value] : cases) {
    EXPECT_EQ(Utils::GetValueTag(tag, replies, parent, index), value) << parent << "/" << tag << index;
  }
  EXPECT_EQ(Utils::GetValueTag("a", "C:\\notas\\a.xml < <> <a '"), "");
}

TEST(VornaltUtils, XPathGivesOneItemPerNodeWithOrWithoutTheCache) {
  const std::string xml = "<a xmlns='urn:n'><b i='1' j='&lt;'>x\ny</b><b>ç</b></a>";
  Utils utils;
  for (const bool announced : {false, true}) {
    if (announced) utils.PreAddXPathCache(xml);
    std::vector<std::string> nodes = {"stale"};
    EXPECT_TRUE(utils.XPathSelectNodes(xml, "./n:a/n:b", nodes, "xmlns:n=\"urn:n\"", true));
    EXPECT_THAT(nodes, ElementsAre("x\ny", "ç"));
    EXPECT_FALSE(utils.XPathSelectNodes("<a>", "//*", nodes, "", true));
    EXPECT_TRUE(nodes.empty());

    std::string value = xml;
    EXPECT_TRUE(utils.XPathSelectSingleNode(value, "/*/*[2]", value, "", false));
    EXPECT_EQ(value, "<b xmlns=\"urn:n\">ç</b>");
  }
  EXPECT_EQ(Utils::GetXMLNamespace(xml), "urn:n");
  EXPECT_EQ(Utils::GetXMLAttributeByIndex("<det xmlns='urn:n' nItem='7'/>", "", 0), "7");
}

TEST(VornaltUtils, ValidatesByFileOrByTheSchemaThatTheDocumentNames) {
  const HostFolder host;
  const std::string xsd = host.Write("Esquemas/a.xsd", R"(
      <schema xmlns="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:n"><element name="a"><complexType>
        <sequence><element name="n" type="int" maxOccurs="9"/></sequence></complexType></element></schema>)");
  const auto document = [](std::string_view location, std::string_view items) {
    return Format(R"(<p:a xmlns:p="urn:n" xmlns:i="http://www.w3.org/2001/XMLSchema-instance" )"
                  R"(i:schemaLocation="urn:o o.xsd urn:n %s">%s</p:a>)",
                  location, items);
  };
  Utils utils;
  utils.ValidateSchema(document("a.xsd", "<n>1</n>"), "urn:n", xsd);
  utils.ValidateSchemaByDirectory(document("http://elsewhere.example/a.xsd", "<n>1</n>"), "Esquemas\\");

  EXPECT_THAT(Thrown([&] { utils.ValidateSchema(document("a.xsd", "<n>um</n><n>dois</n>"), "urn:n", xsd); }),
              HasSubstr("dois"));
  EXPECT_THAT(SplitLines(utils.ValidatorErrors()), ElementsAre(HasSubstr("'um'"), HasSubstr("'dois'")));

  EXPECT_ANY_THROW(utils.ValidateSchemaByDirectory(document("../a.xsd", "<n>1</n>"), "Esquemas/vazia"));
  EXPECT_THAT(utils.ValidatorErrors(), HasSubstr("vazia/a.xsd"));
}

TEST(VornaltUtils, ACorruptCompressedDocumentIsEmptyAndWritesNothing) {
  const HostFolder host;
  const std::string packed = Utils::CompressBase64Gz("<a>ç</a>");
  EXPECT_EQ(Utils::DecompressBase64Gz(packed, true, host.Path("a.xml")), "<a>ç</a>");
  for (const std::string& bad : {packed.substr(0, 20), std::string("<a/>"), std::string()}) {
    EXPECT_EQ(Utils::DecompressBase64Gz(bad, true, host.Path("a.xml")), "");
  }
  EXPECT_EQ(host.Read("a.xml"), "<a>ç</a>");
}

TEST(VornaltUtils, FilesLieUnderTheHostFolderInEitherEncoding) {
  const HostFolder host;
  EXPECT_EQ(Utils::LoadFromFile(host.Write("Templates/ansi.txt", "a\xE7\xE3o")), "ação");
  EXPECT_EQ(Utils::LoadFromFile(host.Write("marked.txt",
                                           "\xEF\xBB\xBF"
                                           "ação")),
            "ação");
  EXPECT_EQ(Utils::ExpandPath("templates\\x\\..\\"), host.Path("Templates/"));
  EXPECT_EQ(Utils::ExpandPath("\\Templates\\ANSI.txt"), host.Path("Templates/ansi.txt"));
  EXPECT_EQ(Utils::ExpandPath("/a/b"), "/a/b");

  Utils::AppendToFile("1", host.Path("new/folder/log"));
  Utils::AppendToFile("2", host.Path("new/folder/log"));
  EXPECT_EQ(host.Read("new/folder/log"), "1\r\n2\r\n");
}

TEST(VornaltUtils, LogsGetFreshNamesInsideTheirFolder) {
  const HostFolder host;
  const FixedClock clock({.year = 2026, .month = 1, .day = 1});
  std::vector<std::string> paths;
  std::vector<std::string> contents;
  Utils utils;
  utils.OnLog = [&](auto, auto, std::string_view path) { paths.emplace_back(path); };
  utils.OnLogContent = [&](auto, auto, auto, std::string_view content) { contents.emplace_back(content); };

  utils.Log("first", "env-lot", "../..\\7", "", "Log\\");
  utils.Log("second", "env-lot", "../..\\7", "", "Log\\");
  utils.SaveLogToFile = false;
  utils.Log("third", "rec", "7", "name.xml", "Log\\");

  EXPECT_THAT(contents, ElementsAre("first", "second", "third"));
  ASSERT_EQ(paths, WalkFiles(host.Path()));
  ASSERT_EQ(paths.size(), 2U);
  EXPECT_THAT(paths[0], AllOf(StartsWith(host.Path("Log/....7-")), EndsWith("-env-lot.xml")));
  EXPECT_EQ(ReadFile(paths[1]), "second");
}

TEST(VornaltUtils, JsonBecomesTx2WithoutInjectingCommands) {
  const std::string tx2 = Utils::GerarJsonParaTx2(R"({"notas": [{
      "itens": [{"DI": {"nDI_I19": 1}, "vProd_I11": 10.50}], "xNome_C03": "A\r\nSALVAR", "IE_C17": null,
      "cobranca": {"nFat_Y03": "7"}}, {}]})");
  EXPECT_EQ(
      Join(SplitLines(tx2), "|"),
      "INCLUIR|xNome_C03=A SALVAR|INCLUIRITEM|vProd_I11=10.50|INCLUIRPARTE=DI|nDI_I19=1|SALVARPARTE=DI|SALVARITEM|"
      "INCLUIRCOBRANCA|nFat_Y03=7|SALVARCOBRANCA|SALVAR|INCLUIR|SALVAR");
  for (const char* bad :
       {R"({"salvar": 1})", R"({"a\nSALVAR": 1})", R"({"SALVAR=": 1})", R"({"itens": [1]})", "7", "{"}) {
    EXPECT_THROW(Utils::GerarJsonParaTx2(bad), Exception) << bad;
  }
}

}  // namespace
}  // namespace kmr::test
