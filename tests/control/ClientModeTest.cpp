#include <gmock/gmock.h>

#include "control/Resposta.h"
#include "control/kmrKestrumClientException.h"
#include "control/kmrKestrumClientX.h"
#include "infra/kmrCriptografia.h"
#include "platform/runtime/IniFile.h"
#include "platform/runtime/Text.h"
#include "tests/support/Judges.h"
#include "tests/support/Keys.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/Thrown.h"

namespace kmr::control {
namespace {

using namespace platform;
using test::LoopbackServer;
using test::Thrown;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

class ClientMode : public testing::Test {
 protected:
  std::string ValidateAgainst(const test::Reply& answer, std::string_view delimiter = "") {
    const LoopbackServer second(answer);
    const LoopbackServer first(test::Reply{.body = second.Url()});
    client_.SetServidor(first.Url());
    return client_.ValidarXml("<a/>", delimiter);
  }

  test::HostFolder host_;
  TkmrKestrumClientX client_;
};

TEST_F(ClientMode, SettingsSurviveASaveWithNoReadablePassword) {
  host_.Write("outro.ini", Format("[NFE]\nUF=PR\n[kestrumnfe]\nSenha=segredo\nSenhaProxy=oculta\nPortaProxy=x\n"
                                  "TipoResposta=1\nCodigoProduto=9\nAtualizarRegrasAutomaticamente=0\n[KestrumLocal]\n"
                                  "DiretorioRegras=%0:s\nDiretorioTemplates=%0:s\nDiretorioEsquemas=%0:s\n"
                                  "DiretorioLogErro=/nao/existe\n",
                                  WithoutTrailingSeparator(host_.Path())));
  client_.LoadConfig("outro.ini");
  client_.SaveConfig("outro.ini");
  const std::string saved = host_.Read("outro.ini");
  EXPECT_THAT(saved, testing::AllOf(Not(HasSubstr("segredo")), Not(HasSubstr("oculta")), HasSubstr("UF=PR")));
  EXPECT_EQ(IniFile(saved).ReadString("KestrumNFe", "Servidor"), "http://localhost:8181/kestrumgui/validar");

  TkmrKestrumClientX other;
  other.LoadConfig(host_.Path("outro.ini"));
  EXPECT_EQ(other.Senha, TkmrCriptografia::Encrypt("segredo"));
  EXPECT_EQ(other.SenhaProxy, "oculta");
  EXPECT_EQ(other.TipoResposta, TResposta::trJSON);
  EXPECT_EQ(other.CodigoProduto, 1);
  EXPECT_TRUE(other.ExibirRegrasValidacao && !other.AtualizarRegrasAutomaticamente);
  EXPECT_EQ(other.DiretorioRegras(), WithoutTrailingSeparator(host_.Path()) + "\\");
  EXPECT_EQ(other.DiretorioLogErro(), "/nao/existe\\");
}

TEST_F(ClientMode, BadSettingsAreRefusedByName) {
  EXPECT_EQ(Thrown<EkmrKestrumClientConfigException>([&] { client_.SaveConfig(""); }),
            "Arquivo INI não encontrado: " + host_.Path("NfeConfig.ini"));
  host_.Write("nfeconfig.INI", "[KestrumNFe]\nLinguagemResposta=0\n");
  EXPECT_EQ(Thrown([&] { client_.LoadConfig(""); }), "O DiretorioRegras não pode ser vazio");
  EXPECT_EQ(client_.LinguagemResposta, TLinguagem::tlHTML);

  EXPECT_EQ(Thrown([&] { client_.SetDiretorioTemplates("/nao/existe"); }), "O diretório \"/nao/existe\" não existe");
  EXPECT_EQ(client_.DiretorioTemplates(), "/nao/existe");
  EXPECT_EQ(Thrown([&] { client_.SetModoOperacao(TModoOperacao{2}); }), "Modo de operação inválido.");
  EXPECT_EQ(client_.ModoOperacao(), TModoOperacao::moCliente);
}

// The network library's reason comes in our words, and its own text, which says what it tried, goes to its log.
TEST_F(ClientMode, AServerThatIsNotThereIsNamedInOurWords) {
  std::string gone;
  {
    const LoopbackServer server(test::Reply{});
    gone = server.Url();
  }
  const std::pair<std::string, std::string_view> cases[] = {
      {gone, "o servidor não aceitou a conexão"},
      {"http://servidor.invalid/kestrumgui/validar", "o nome do servidor não foi encontrado"},
  };
  for (const auto& [url, reason] : cases) {
    client_.SetServidor(url);
    const std::string failure = Thrown([&] { client_.ValidarXml("<a/>", ""); });
    EXPECT_THAT(failure, HasSubstr(reason));
    EXPECT_TRUE(test::InOurWords(failure));
  }
  EXPECT_THAT(host_.Read("Log/libcurl.log"), HasSubstr("servidor.invalid"));
}

TEST(TextAnswer, IsLaidOutAsOneLineForEachMessage) {
  const struct {
    std::string_view answer, delimiter;
    bool rules;
    std::string_view expected;
    std::size_t count;
  } cases[] = {
      {"N1\nRejeição[2]: a\nAlerta[1]: b\n\nN2\nXML Válido\n", "||", false,
       "||N1||Rejeição[2]: a||\n||N1||Alerta[1]: b||\n||N2||XML Válido||", 1},
      {"N\nRegra de Validação[1]: r\nx", ";", true, ";N;x;\n;N;Regra de Validação[1]: r;", 0},
      {"N\nRegra de Validação[1]: r\nx", ";", false, ";N;x;", 0},
      {"N\nAlerta[1]: b\n\nRegra de Validação[1]: r\n\nM\nx", "|", true,
       "|N|Alerta[1]: b|\n|N|Regra de Validação[1]: r|\n|M|x|", 0},
      {"N\nRejeição[1]: fere a Regra de Validação", "|", false, "|N|Rejeição[1]: fere a Regra de Validação|", 1},
      {"N\nRejeição[1]: a|b", "|", false, "|N|Rejeição[1]: a|\n|N|b|", 1},
      {"N\nASSINATURA INVÁLIDA\nFalha de Esquema: x\n\nM\nAssinatura inválida", "|", false,
       "|N|ASSINATURA INVÁLIDA|\n|N|Falha de Esquema: x|\n|M|Assinatura inválida|", 2},
      {" Rejeição[1]: só", "|", false, " Rejeição[1]: só", 1},
  };
  for (const auto& row : cases) {
    const std::string text = FormatTextResult(ReplaceAll(row.answer, "\n", kCrLf), row.delimiter, row.rules);
    EXPECT_EQ(text, ReplaceAll(row.expected, "\n", kCrLf));
    EXPECT_EQ(CountTextRejections(text), row.count) << text;
  }
}

TEST_F(ClientMode, AJsonAnswerComesBackUnchangedWithItsErrorsCounted) {
  client_.TipoResposta = TResposta::trJSON;
  const std::pair<std::string, std::string_view> cases[] = {
      {R"({"notas":[{"erros":["o \"x\"","d'água"],"alertas":["a"]},{"valido":"sim"},{"erros":["c:\\"]}]})", "3"},
      {R"({"result":"false","mensagem":"não"})", "0"},
      {"<html>", "0"},
  };
  for (const auto& [answer, count] : cases) {
    EXPECT_EQ(ValidateAgainst({.body = answer}), answer);
    EXPECT_EQ(client_.TotalRejeicao, count);
  }
}

TEST_F(ClientMode, AReplyIsReadInItsOwnCharacterSetAndTheProxyIsNotUsed) {
  client_.ServidorProxy = "127.0.0.1";
  client_.PortaProxy = 1;
  EXPECT_EQ(
      ValidateAgainst({.body = "N\r\nRejei\xE7\xE3o[1]: x", .content_type = "text/html; charset=ISO-8859-1"}, " "),
      "|N|Rejeição[1]: x|");

  client_.TimeOut = 100;
  for (const test::Reply& bad : {test::Reply{.status = 500}, test::Reply{.delay = std::chrono::seconds(30)}}) {
    EXPECT_THAT(Thrown<EkmrKestrumClientValidarException>([&] { ValidateAgainst(bad); }),
                StartsWith("Ocorreu um erro durante a validação: "));
    EXPECT_EQ(client_.TotalRejeicao, "1");
  }
}

TEST_F(ClientMode, TheFormGoesOnlyToAnAddressAsSafeAsTheServers) {
  test::TrustAuthority(host_);
  const LoopbackServer plain(test::Reply{.body = "ok"});
  const LoopbackServer secure(test::Reply{.body = "ok"}, LoopbackServer::Security::kTls);
  const auto outcome = [&](const std::string& named) {
    const LoopbackServer first(test::Reply{.body = named}, LoopbackServer::Security::kTls);
    client_.SetServidor(first.Url());
    return Thrown([&] { client_.ValidarXml("<a/>", ""); });
  };
  EXPECT_THAT(outcome(plain.Url()), HasSubstr("sem criptografia"));
  EXPECT_THAT(outcome("file:///etc/passwd"), HasSubstr("não é um endereço http ou https"));
  EXPECT_TRUE(plain.Requests().empty());

  client_.Senha = "segredo";
  outcome(secure.Url());
  EXPECT_EQ(secure.Requests().size(), 1U);
  EXPECT_THAT(secure.Requests().at(0).body, Not(HasSubstr("segredo")));
}

}  // namespace
}  // namespace kmr::control
