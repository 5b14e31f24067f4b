#include <gmock/gmock.h>

#include <functional>

#include "infra/kmrCriptografia.h"
#include "infra/kmrRede.h"
#include "infra/kmrUtils.h"
#include "infra/kmrXMLUtils.h"
#include "platform/runtime/Finally.h"
#include "platform/runtime/Text.h"
#include "tests/support/Folders.h"
#include "tests/support/Thrown.h"

namespace kmr {
namespace {

using namespace platform;
using test::Thrown;

// A product's file, its schema and any other text file read alike, whether or not they keep the mark.
TEST(Files, EveryReadTakesValidUtf8AsUtf8AndAnythingElseAsAnsi) {
  const test::HostFolder host;
  const std::pair<const char*, std::function<std::string(const std::string&)>> reads[] = {
      {"LoadTextFile", [](const std::string& file) { return LoadTextFile(file); }},
      {"LoadFileAsString", [](const std::string& file) { return LoadFileAsString(file, false); }},
      {"LoadFileAsString stripping", [](const std::string& file) { return LoadFileAsString(file, true); }},
      {"LoadFileCached", [](const std::string& file) { return LoadFileCached(file, false, false); }},
      {"TkmrStringList",
       [](const std::string& file) {
         TkmrStringList list;
         list.LoadFromFile(file);
         return list[0];
       }},
      {"TkmrStringStream",
       [](const std::string& file) {
         TkmrStringStream stream;
         stream.LoadFromFile(file);
         return stream.DataString();
       }},
  };
  for (const auto& [read, how] : reads) {
    for (const char* bytes : {"\xEF\xBB\xBF"
                              "ação",
                              "ação", "a\xE7\xE3o"}) {
      EXPECT_EQ(WithoutBom(how(host.Write("f", bytes))), std::string_view("ação")) << read << " of " << bytes;
    }
  }
  EXPECT_EQ(LoadFileAsString(host.Write("f", "\xEF\xBB\xBFSão"), false), "\xEF\xBB\xBFSão");
  EXPECT_EQ(LoadFileAsString(host.Write("f", "\xEF\xBB\xBFSão"), true), "São");
}

TEST(Files, SavedTextIsAnsiWithCrLfUnlessThatLosesACharacter) {
  const test::HostFolder host;
  for (const auto& [text, bytes] : {std::pair("pé\nmão", "p\xE9\r\nm\xE3o\r\n"), std::pair("é ≥ 1", "é ≥ 1\r\n")}) {
    SaveTextFile(text, host.Path("f"));
    EXPECT_EQ(host.Read("f"), bytes);
    EXPECT_EQ(LoadTextFile(host.Path("f")), StringList(text).Text());
  }
}

TEST(Files, WorkingPathsExpandOnlyWhenTheyExist) {
  const test::HostFolder host;
  host.Write("Templates/a.txt", "");
  EXPECT_EQ(ExpandWorkingPath("Templates"), host.Path("Templates\\"));
  EXPECT_EQ(ExpandWorkingPath("templates\\A.txt"), host.Path("templates\\A.txt"));
  EXPECT_EQ(ExpandWorkingPath("nowhere"), "nowhere");
  EXPECT_EQ(ExpandWorkingPath("/Templates/a.txt"), "/Templates/a.txt");
  EXPECT_FALSE(IsDirectory(host.Link("dangling", "nowhere")));
  EXPECT_FALSE(IsDirectory(host.Path("Templates/a.txt/below")));
  DeleteTree(host.Path());
  EXPECT_THROW(GetWorkingDirectory(), EkmrDirNotFoundException);
}

TEST(Texts, TokensItemsAndEncodings) {
  TkmrStringParse tokens;
  tokens.Delimiter = "|";
  tokens.SetText("a||c");
  EXPECT_EQ(tokens.Count(), 3);
  std::vector<std::string> items;
  for (int position = 0; position <= 4; ++position) items.push_back(tokens.GetItem(position));
  EXPECT_THAT(items, testing::ElementsAre("", "a", "", "c", ""));

  TkmrStringStream stream;
  stream.Add("pé");
  stream.Add("b");
  stream.Add("Ã© ≥");  // ANSI bytes that would read back as UTF-8, and a character that ANSI lacks
  EXPECT_EQ(stream.Items(0) + stream.Items(1) + stream.Items(2) + stream.Items(3), "pébÃ© ≥");

  EXPECT_EQ(EncodeBase64Utf16("aç"), "YQDnAA==");
  EXPECT_EQ(DecodeBase64Utf16("YQDnAA=="), "aç");
  EXPECT_EQ(DateTimeToUnixSeconds(EncodeDateTime({2001, 9, 9, 1, 46, 40})), 1'000'000'000);
}

TEST(Scrambler, KeepsItsStoredFormAndLosesNoCharacter) {
  EXPECT_EQ(TkmrCriptografia::Encrypt("Se7ha"), "Ôôêþòàøûè¶óýúî-åµñüðõ@äï");

  std::string everything = "日本";
  for (int byte = 1; byte < 256; ++byte) everything += AnsiToUtf8(std::string(1, static_cast<char>(byte)));
  for (const std::string& password : {everything, std::string("x"), std::string()}) {
    const std::string scrambled = TkmrCriptografia::Encrypt(password);
    EXPECT_EQ(TkmrCriptografia::Encrypt(scrambled), scrambled);
    EXPECT_EQ(TkmrCriptografia::Decrypt(scrambled), password);
    EXPECT_EQ(TkmrCriptografia::Decrypt(password), password);
  }
}

TEST(XPath, FindsTagsByLocalNameAndQueriesByTheLatestPrefixes) {
  const std::string xml = "<r xmlns='urn:x'><v>1</v><p><v>2</v><v>3</v></p></r><!--end-->";
  EXPECT_EQ(GetXPathTagValue("v", xml, "p", 1), "3");
  EXPECT_EQ(GetXPathTagValue("v", xml, "absent", 0), "1");
  EXPECT_EQ(GetXPathTagValue("v", xml, "", 3) + GetXPathTagValue("v", xml, "", -1), "");

  TkmrXPath query;
  query.SetXml(xml);
  query.AddNameSpace("xmlns:a='urn:x'");
  EXPECT_TRUE(query.SelectNodes("a:r/a:p/a:v"));
  EXPECT_EQ(query.SelectedNodes.size(), 2);
  EXPECT_EQ(query.GetRootNode().Text(), "end");
  query.AddNameSpace("xmlns:b='urn:x'");
  EXPECT_THROW(query.SelectSingleNode("a:r"), EXmlError);

  EXPECT_THAT(Thrown([&] { query.SetXml("<a></b>"); }), testing::MatchesRegex(R"(could not load xml .+ \[<a></b>\])"));
  EXPECT_FALSE(query.GetRootNode());
}

TEST(NetworkShare, TheDefaultProviderWantsAMountedFolder) {
  const test::HostFolder host;
  host.Write("Brisvale.ini", "[REDE]\nUNIDADE=ZZ");
  EXPECT_EQ(Thrown([] { EnsureNetworkDrive(); }), "Informe somente uma letra para mapear a unidade.");

  host.Write("NfeConfig.ini", "[REDE]\nUNIDADE=Z\nDIRETORIO=" + host.Path("share\\"));
  EXPECT_EQ(Thrown([&] { SaveTextFile("x", host.Path("f")); }),
            "Error 53 Caminho não encontrado ou inválido ou computador da rede desligado.");
  EXPECT_FALSE(FileExists(host.Path("f")));
  ForceDirectories(host.Path("share"));
  EXPECT_NO_THROW(SaveTextFile("x", host.Path("f")));
}

TEST(NetworkShare, AProvidersCodesBecomeMessagesAndASlowShareIsAwaited) {
  struct Provider : IShareProvider {
    int Connect(const TShare& share) override {
      asked = Concat(share.drive, " ", share.path, " ", share.user, "/", share.password);
      return code;
    }
    void Disconnect(const TShare&) override {}
    bool IsConnected(const TShare&) override { return --checks_left == 0; }

    int code = 1326;
    int checks_left = 0;
    std::string asked;
  };
  const test::HostFolder host;
  const auto provider = std::make_shared<Provider>();
  SetShareProvider(provider);
  const Finally restore([] { SetShareProvider(nullptr); });
  host.Write("nfeconfig.ini", "[REDE]\nUNIDADE=Z\nDIRETORIO=\\\\srv\\dados\\\nUSUARIO=ana");

  EXPECT_EQ(Thrown([] { EnsureNetworkDrive(); }), "Error 1326 Usuario ou Senha incorretos.");
  EXPECT_EQ(provider->asked, "Z: \\\\srv\\dados /");
  provider->code = 9999;
  EXPECT_EQ(Thrown([] { EnsureNetworkDrive({}); }), "Timeout(30s)! A conexão de rede ainda não foi reestabelecida.");
  provider->checks_left = 3;
  EXPECT_NO_THROW(EnsureNetworkDrive());
}

}  // namespace
}  // namespace kmr
