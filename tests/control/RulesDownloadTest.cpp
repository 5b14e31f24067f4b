/*
 * Checks how the client downloads a rules script, stores it as regras.txt under a date line and
 * makes it available through GetRegrasLocais. A loopback server plays the remote side or the
 * proxy, while the fixture gives the client a temporary folder to store in. The tests then compare
 * the requests received, the bytes on disk and the script in memory. The last two drive the rules
 * object directly, without any HTTP.
 */
#include <gmock/gmock.h>
#include <unistd.h>

#include <future>

#include "control/RegrasLocais.h"
#include "control/kmrKestrumClientX.h"
#include "infra/kmrUtils.h"
#include "platform/runtime/Text.h"
#include "tests/support/FixedClock.h"
#include "tests/support/Folders.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/Thrown.h"

namespace kmr::control {
namespace {

using namespace platform;
using test::LoopbackServer;
using test::Reply;
using test::Thrown;

// Base64 has no quotes or backslashes, so scripts with line breaks or accents need no JSON
// escaping.
std::string Answer(std::string_view script) { return Format(R"({"Script" : "%s"})", EncodeBase64Utf16(script)); }

class RulesDownload : public testing::Test {
 protected:
  RulesDownload() { client_.SetDiretorioRegras(host_.Path()); }

  void DownloadFrom(const Reply& reply) {
    // This server ends with the call, so a test that inspects the requests has to create its own.
    const LoopbackServer server(reply);
    client_.SetServidor(server.Url());
    client_.DownloadRegras();
  }

  test::HostFolder host_;
  TkmrKestrumClientX client_;
};

TEST_F(RulesDownload, StoresTheScriptUnderItsDateWhateverTheServersPath) {
  const test::FixedClock clock({2024, 5, 17, 14, 3});
  const LoopbackServer server({.body = Answer("começo\r\nfim")});
  client_.Login = "ana";
  client_.Senha = "é 1";
  // No proxy port is set here, and a .invalid name never resolves: requests that arrive show that
  // the proxy was left out.
  client_.ServidorProxy = "ignorado.invalid";
  for (const std::string& address : {server.Url("/"), server.Url("/a/validar?x=1"), server.Url(""),
                                     ReplaceFirst(server.Url("/a"), "//", "//u:p@")}) {
    client_.SetServidor(address);
    client_.DownloadRegras();
  }
  ASSERT_EQ(server.Requests().size(), 4U);
  // The é goes out as the single byte E9, where UTF-8 would give %C3%A9, and the space becomes a
  // plus sign.
  for (const test::ReceivedRequest& request : server.Requests())
    EXPECT_EQ(request.target + " " + request.body, "/kestrumgui/downloadscripts login=ana&senha=%E9+1");
  EXPECT_EQ(server.Requests().back().Header("Authorization"), "Basic dTpw");
  EXPECT_EQ(host_.Read("regras.txt"), Utf8ToUtf16Le("Data=2024-05-17\r\ncomeço\r\nfim"));
  EXPECT_EQ(GetRegrasLocais().GetData(), EncodeDate(2024, 5, 17));
}

TEST_F(RulesDownload, GoesThroughTheProxyAndToTheBuiltInServer) {
  const LoopbackServer proxy({.body = Answer("x")});
  client_.ServidorProxy = "127.0.0.1";
  client_.PortaProxy = proxy.Port();
  client_.UsuarioProxy = "u";
  client_.SenhaProxy = "p";
  client_.DownloadRegras();
  // No server address was set, so the absolute URL that a proxy receives reveals the client's
  // default one.
  EXPECT_EQ(proxy.Requests().at(0).target, "http://localhost:8181/kestrumgui/downloadscripts");
  EXPECT_EQ(proxy.Requests().at(0).Header("Proxy-Authorization"), "Basic dTpw");
}

TEST_F(RulesDownload, AFailureIsReportedOnlyWithoutStoredRulesAndNeverTouchesThem) {
  const Reply refusal{.body = R"({"result":"false","mensagem":"Usuário inválido."})"};
  EXPECT_EQ(Thrown([&] { DownloadFrom(refusal); }),
            "Não foi possível fazer o download do script de regras. Erro: Usuário inválido. Verifique o login e a "
            "senha informados");
  EXPECT_EQ(Thrown([] { TkmrKestrumClientX().DownloadRegras(); }),
            "O caminho onde irá ser salvo as regras locais deve ser informado");

  const std::string stored = Utf8ToUtf16Le("DATA=2020-01-02\r\nantigo");
  // From here on a stored file exists, so the same refusal that threw above must now pass
  // silently.
  host_.Write("regras.txt", stored);
  // Has to expire before the 30 s delay below, or "novo" would arrive and replace the stored
  // rules.
  client_.TimeOut = 300;
  for (const Reply& reply : {refusal, Reply{.body = Answer("novo"), .delay = std::chrono::seconds(30)},
                             Reply{.body = Answer("novo"), .truncated = true}, Reply{.body = Answer("")},
                             Reply{.body = "EXCEPTION,falhou"}, Reply{.status = 500, .body = Answer("novo")}}) {
    DownloadFrom(reply);
    EXPECT_EQ(host_.Read("regras.txt"), stored);
    EXPECT_EQ(GetRegrasLocais().GetScript(), "antigo");
  }
}

TEST_F(RulesDownload, TheFileIsReplacedAndNotWrittenOver) {
  const std::string old = host_.Write("regras.txt", "antigo");
  // Both names share one inode: writing in place would change the two, while replacing regras.txt
  // leaves the old content under this one.
  ASSERT_EQ(link(old.c_str(), host_.Path("mesmo-arquivo").c_str()), 0);
  DownloadFrom({.body = Answer("novo")});
  EXPECT_EQ(host_.Read("mesmo-arquivo"), "antigo");
  EXPECT_EQ(GetRegrasLocais().GetScript(), "novo");
}

TEST_F(RulesDownload, ADamagedFileIsRefused) {
  TkmrRegrasLocais rules;
  for (const std::string_view text : {"Data=2024-05-17 14:03:00\r\nx", "Data=2024", "Dia==2024-05-17\r\nx"})
    EXPECT_EQ(Thrown([&] { rules.LoadByPath(host_.Write("r", Utf8ToUtf16Le(text))); }),
              "Arquivo de regras locais corrompido");
  // Well formed, but February 2024 has 29 days, so the date conversion fails instead of the format
  // check.
  EXPECT_THROW(rules.LoadByPath(host_.Write("r", Utf8ToUtf16Le("Data=2024-02-30\r\nx"))), EConvertError);
  EXPECT_EQ(rules.GetScript(), "");
}

TEST_F(RulesDownload, ConcurrentControlsEachKeepTheirOwnScript) {
  const auto store = [&](const std::string& name) {
    for (int i = 0; i < 20; ++i)
      EXPECT_EQ(GetRegrasLocais().Guardar(Answer(name), host_.Path(name + "/regras.txt")), name);
  };
  // The future's destructor waits for the thread, so the fixture outlives its use there.
  const auto other = std::async(std::launch::async, store, "a");
  store("b");
}

}  // namespace
}  // namespace kmr::control
