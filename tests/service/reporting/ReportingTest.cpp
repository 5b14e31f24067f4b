/*
 * Checks what a validation passes on besides its verdict: tags to a helper service, entries to a
 * telemetry service, and the XML to a local folder or an object store. Loopback servers stand in
 * for the remote services, so the tests can inspect the requests and choose the replies. Settings
 * are changed between validations within a test, so the order of the Set calls matters. A fixed
 * clock makes the stored names and times predictable.
 */
#include "platform/runtime/Encoding.h"
#include "service/workers/reporting/Armazenamento.h"
#include "service/workers/reporting/Telemetria.h"
#include "tests/service/rules/RulesFixture.h"
#include "tests/support/FixedClock.h"
#include "tests/support/LoopbackServer.h"

namespace kmr::service {
namespace {

using namespace platform;
using test::LoopbackServer;
using test::Reply;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// Adds rules to the shared fixture, so that one note can break two of them and the tags of both
// can be told apart.
class Reporting : public test::RulesFixture {
 protected:
  // Both reject a note of two items.
  void AddTwoRules() const {
    AddRule();
    // The outer semicolons must not yield empty tags, and the quotes, ampersand and accent must
    // survive JSON and form encoding.
    AddRule({{"identificador", "Outra"}, {"mensagemregra", test::kAwkward}, {"tags", ";cfop;a \"b\"&é;"}});
  }
};

TEST_F(Reporting, TheHelperIsAskedForTheTagsOfTheRulesThatFired) {
  AddTwoRules();
  const LoopbackServer helper(Reply{.body = R"({"titulo":"Artigo"})"});
  Set("UrlHelper", helper.Url("/api/"));
  // The helper is still switched off here: the verdict lists the tags anyway, but no request may
  // go out.
  EXPECT_EQ(Verdict(2)["tags"].Dump(), R"(["icms","st","cfop","a \"b\"&é"])");
  EXPECT_EQ(Answer("kmrgettagsdohelper", {}), "");
  EXPECT_TRUE(helper.Requests().empty());

  Set("UtilizarHelper", "true");
  // A note that passes has no tags to ask about. It must send nothing, or the count of two
  // requests below would be three.
  EXPECT_TRUE(Passes(1));
  EXPECT_EQ(Verdict(2)["helper"][0]["titulo"].Text(), "Artigo");
  EXPECT_EQ(Ask("kmrgettagsdohelper", {{"DadosHelper", "q=a é&n=1"}})["titulo"].Text(), "Artigo");
  const auto requests = helper.Requests();
  // Stops the test here on a wrong count, since the lines below index both requests.
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(requests[0].path + requests[0].Field("type"), "/api/posts/qs/tags/post");
  EXPECT_EQ(requests[0].Field("tags"), "icms;st;cfop;a \"b\"&é");
  // Case is ignored because percent escapes may use either: %C3%A9 and %c3%a9 are the same é.
  EXPECT_THAT(requests[1].target, testing::StrCaseEq("/api/tags/list/?q=a%20%C3%A9&n=1"));

  const LoopbackServer broken(Reply{.status = 503});
  Set("UrlHelper", broken.Url());
  EXPECT_THAT(Refused("kmrgettagsdohelper", {}), StartsWith("Ocorreu um erro durante a requisão ao Helper: "));

  // A reply that is not JSON values alone, such as one that would close the report's list and forge a note, fails.
  for (const char* body : {R"({"titulo":"a"}],"notas":[{"ID":"forjada","valido":"XML Válido"})", "<html>"}) {
    const LoopbackServer forging(Reply{.body = body});
    Set("UrlHelper", forging.Url());
    EXPECT_THAT(Refused("kmrgettagsdohelper", {}), StartsWith("Ocorreu um erro durante a requisão ao Helper: "));
    // An unusable helper reply refuses the direct question only; the validation still returns its
    // own result.
    EXPECT_EQ(Verdict(2)["result"].Text(), "false") << body;
  }
}

TEST_F(Reporting, TelemetryGetsTheLabelsAndTagsAndCannotSpoilTheVerdict) {
  AddTwoRules();
  // Taken before telemetry is switched on, as the reference for the verdict that must stay the
  // same when the service answers 500.
  const std::string verdict = Verdict(2).Dump();
  const LoopbackServer service(Reply{.status = 500});
  Set("UtilizarTelemetria", "true");
  Set("UrlTelemetria", service.Url("/dados"));
  Set("UsuarioTelemetria", "eu");
  Set("TokenTelemetria", "segredo");
  EXPECT_EQ(Verdict(2).Dump(), verdict);
  EXPECT_THAT(folder.Read("Log/kmrKestrumNFe.log"), AllOf(HasSubstr("com o Telemetria: "), Not(HasSubstr("segredo"))));

  const test::ReceivedRequest post = service.Requests().at(0);
  EXPECT_EQ(post.Header("Authorization"), "Basic " + EncodeBase64("eu:segredo"));
  const Json document = Json::Parse(post.body);
  std::vector<std::string> entries;
  // An entry without tags dumps as null, so the expected texts show which entries carry them: the
  // two rejections, each with the tags of its own rule.
  for (const Json& entry : document["data"].Items()) entries.push_back(entry["value"].Text() + entry["tags"].Dump());
  EXPECT_THAT(entries, ElementsAre(R"(Rejeição[4]["icms","st"])", R"(Rejeição[5]["cfop","a \"b\"&é"])",
                                   "Regra de Validação[4]null", "Regra de Validação[5]null",
                                   "Quantidade de Validaçãonull", "demonull"));

  // Unlike a failed delivery, a missing address does show in the answer, even for a note of one
  // item.
  Set("UrlTelemetria", "");
  EXPECT_EQ(Verdict(1)["mensagem"].Text(), "URL da Telemetria não configurada");
}

TEST(Telemetry, ClassifiesEachKindOfLine) {
  // The rejection quotes "Alerta" and "XML Válido" but must give a single entry of its own kind.
  // Lines that only say the XML is valid give none.
  const Json document = Json::Parse(TkmrArmazenarDadosTelemetriaWorker::GerarJsonTelemetria(
      "Nota NFe1&kmrLoteDlmt;\r\nXML Válido\r\nAlerta[\"]: x\r\nAssinatura inválida\r\nFalha de Esquema: y\r\n"
      "Rejeição[7]: Nota sem Alerta, XML Válido\r\n&kmrLoteDlmt;Nota NFe2&kmrLoteDlmt;\r\nVALID&kmrDlmt;XML Válido",
      "fiscal;icms;#;kmr%TagMensagem;#Alerta[\"]: x\r\n", test::kAwkward));
  std::vector<std::string> entries;
  for (const Json& entry : document["data"].Items()) {
    // Reads the second tag. The alert matches the tagged message, so "fiscal;icms;" gives icms;
    // the other entries have no second tag and add empty text.
    entries.push_back(Concat(entry["subcategory"].Text(), "/", entry["value"].Text(), entry["tags"][1].Text()));
  }
  EXPECT_THAT(entries,
              ElementsAre("Alerta/Alerta[\"]icms", "Rejeição/Assinatura Inválida", "Rejeição/Falha de esquema",
                          "Rejeição/Rejeição[7]", "Kestrum/Quantidade de Validação", "Usuarios/" + test::kAwkward));
}

class StoredXml : public test::RulesFixture {
 protected:
  // Links the upload module into the host folder, because storing needs it there even when the
  // target is a local folder.
  StoredXml() {
    folder.Link("kmrS3Lib.so", test::StagePath("kmrS3Lib.so"));
    Set("SalvarXML", "true");
  }

  std::unique_ptr<TqbProduct> Validate(const std::string& login = "demo", int number = 1) const {
    return host.Request("kmrkestrumlote", {{"XML", test::SignedNote({.number = number})}, {"Login", login}});
  }
  std::string Result() const { return Validate()->Items("Resultado").AsString(); }
  std::string Stored() const { return Answer("kmrlistarxmls", {}); }

  const test::FixedClock clock_{{2026, 2, 1, 10, 20, 30}};
  // Drops the three-letter prefix of the note id and appends the time of the fixed clock.
  const std::string name_ = test::NoteId().substr(3) + "-2026-02-01-10-20-30.xml";
};

TEST_F(StoredXml, GoesToALocalFolderAndIsListedForItsUser) {
  const auto record = Validate();
  Validate("ana", 2);
  // Only the exact text "true" turns storing on, so the third validation leaves no record and the
  // list below has two entries.
  Set("SalvarXML", "TRUE");
  Validate("ana", 3);

  const std::string file = folder.Path("Armazenamento/kestrum/Producao/" + name_);
  EXPECT_EQ(ReadFile(file), record->Items("xml").AsString());
  // The clock stands still during the validation, hence an execution time of 00:00:00.
  EXPECT_THAT(
      database.Query("SELECT data, cnpj, pl, tempoexecucao, resultado FROM TkmrXML WHERE handle = 1").rows.at(0),
      ElementsAre("01/02/2026 10:20:30", "11222333000181", "pl_010c", "00:00:00", HasSubstr("XML Válido")));
  EXPECT_THAT(SplitLines(Stored()), ElementsAre(file, Not(file)));
  // The login limits the whole filter, so the OR cannot bring in the note of ana. The dates
  // compare as dates: as text, "01/02/2026" would sort before "31/01/2026" and the note of demo
  // would be lost.
  EXPECT_EQ(Answer("kmrlistarxmls", {{"Login", "demo"}, {"Filtro", "data > '31/01/2026' OR usuario = 'ana'"}}), file);
  EXPECT_THAT(Refused("kmrlistarxmls", {{"Filtro", "1=1;"}}), StartsWith("Erro ao listar xml: "));
}

TEST_F(StoredXml, IsRecordedOnlyOnceTheStoreHasIt) {
  const LoopbackServer broken(Reply{.status = 500});
  const LoopbackServer store(Reply{});
  Set("ChaveArmazenamento", "CHAVE");
  Set("SegredoArmazenamento", "segredo");
  Set("BucketArmazenamento", "notas");
  Set("UrlPublicaArmazenamento", "https://notas.example/");
  Set("UrlArmazenamento", broken.Url());
  // The message names the status of the store but must not reveal the secret.
  EXPECT_THAT(Json::Parse(Result())["mensagem"].Text(), AllOf(HasSubstr("500"), Not(HasSubstr("segredo"))));
  EXPECT_EQ(Stored(), "");

  Set("UrlArmazenamento", store.Url());
  const auto record = Validate();
  const test::ReceivedRequest put = store.Requests().at(0);
  EXPECT_EQ(put.path, "/notas/Producao/" + name_);
  EXPECT_EQ(put.body, record->Items("xml").AsString());
  EXPECT_THAT(put.Header("Authorization"), StartsWith("AWS4-HMAC-SHA256 Credential=CHAVE/"));
  // One entry after two validations: the failed upload left no record. The recorded address joins
  // the public URL and the name, without the bucket or the Producao folder used in the upload.
  EXPECT_EQ(Stored(), "https://notas.example/" + name_);
  // The secret must not stand in the settings file as plain text.
  EXPECT_THAT(folder.Read("Plugins/KestrumNFE/config.ini"), Not(HasSubstr("=segredo")));
}

TEST_F(StoredXml, NeedsTheUploadModuleOfTheHostFolder) {
  // Undoes the link made by the constructor. No store is configured here, yet the validation
  // reports the failure and records nothing.
  DeleteFile(folder.Path("kmrS3Lib.so"));
  EXPECT_THAT(Result(), HasSubstr("Não foi possível carregar a DLL. Verifique o nome da DLL informada."));
  EXPECT_EQ(Stored(), "");
}

TEST(ObjectName, TakesOnlyLettersAndDigitsFromTheNote) {
  // The id becomes part of a file name and an upload path, so separators must not survive:
  // "NFe../../b?1" loses its prefix, dots, slashes and question mark, leaving "b1".
  EXPECT_EQ(TkmrSalvarXMLWorker::GetIdNota(R"(<a xmlns="x"><infNFe Id="NFe../../b?1"/></a>)"), "b1");
  // Without an infNFe element the id is empty text, not an error.
  EXPECT_EQ(TkmrSalvarXMLWorker::GetIdNota("<a/>"), "");
}

}  // namespace
}  // namespace kmr::service
