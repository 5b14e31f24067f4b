#include <gmock/gmock.h>

#include "platform/runtime/Json.h"
#include "tests/support/Archives.h"
#include "tests/support/AuditHost.h"
#include "tests/support/Notes.h"

namespace kmr::service {
namespace {

using namespace platform;

// Every character that JSON must escape, or that a careless writer might.
const std::string kHostile = "d'água \"é\" a\\b\r\nfim\t\x01\x1F \u2028 \u2029 </script>";

// The requests that answer JSON, in an order in which each finds what the ones before it made. Each value that the user
// gives holds the hostile text, and so do the rule's messages that the note and the audit report.
TEST(Answers, EveryJsonAnswerIsStrictJsonWhateverItsValuesHold) {
  const test::AuditHost service;
  service.InstallSigningCertificate();
  const std::string expressao =
      R"({"expressao":[{"funcao":"fu_NFe_total","operadorrelacional":">","valor":"100","operadorlogico":"undefined"}]})";
  const host::TFields rule = {
      {"Login", "demo"},
      {"CodProduto", "1"},
      {"identificador", "Total acima de 100"},
      {"mensagemregra", kHostile},
      {"regradevalidacao", kHostile},
      {"embasamentolegal", kHostile},
      {"tags", kHostile},
      {"iniciovigencia", "01/01/2020"},
      {"handletipo", "1"},
      {"handlestatus", "1"},
      {"handleestagio", "1"},
      {"expressao", expressao},
  };
  const std::string note = test::SignedNote({.items = 2});  // its total of 200 fires the rule
  const std::string archive = service.Upload("lote.zip", test::Zip({{"nota.xml", note}}));
  const struct {
    std::string key;
    host::TFields fields;
  } requests[] = {
      {"kmradicionarregrabd", rule},
      {"kmradicionarregrabd", rule},  // refused: the name is taken
      {"kmrupdateregra", {{"Login", "demo"}, {"handleregra", "4"}, {"tags", kHostile}}},
      {"kmrlistarregras", {{"Login", "demo"}}},
      {"kmrlistarregras", {{"Login", "demo"}, {"Filtro", kHostile}}},
      {"kmradicionargrupo", {{"Login", "demo"}, {"NomeGrupo", "Fiscal"}, {"DescricaoGrupo", kHostile}}},
      {"kmradicionargrupo", {{"Login", "demo"}, {"NomeGrupo", kHostile}}},
      {"kmrlistargrupos", {{"Login", "demo"}}},
      {"kmrlistargrupos", {{"Login", kHostile}}},
      {"kmrinserirprodutousuario", {{"Login", "demo"}, {"DescricaoProduto", kHostile}}},
      {"listarprodutosusuario", {{"Login", "demo"}}},
      {"kmrsalvaregragrupo", {{"Login", "demo"}, {"handleRegra", "4"}, {"handleGrupo", "1"}}},
      {"kmrconsultaassociacaoprodutogruporegra", {{"where", "handleregra = 4"}}},
      {"kmrconsultaassociacaoprodutogruporegra", {{"where", kHostile}}},
      {"kmrcriarjsonfuncoesusuario", {{"NomeFuncao", "cfop"}}},
      {"kmrcriarjsonfuncoesusuario", {{"NomeFuncao", kHostile}}},
      {"kmrdownloadscripts", {}},
      {"deletarregra", {{"Login", "demo"}, {"handleregra", kHostile}}},
      {"kmrdescompactararquivo", {{"path", service.UploadPath(kHostile)}}},
      {"kmrdescompactararquivo", {{"path", archive}}},
      {"kmrgerarrelatorio",
       {{"filename", archive}, {"email", "fiscal@example.com"}, {"hostgui", "https://example.com"}}},
  };
  std::string audit;
  for (const auto& [key, fields] : requests) {
    const std::string answer = service.Answer(key, fields);
    EXPECT_NO_THROW(Json::Parse(answer)) << key << ": " << answer;
    audit = answer;
  }
  // Escaped, not cleaned: a reader gets the line of the note's answer back whole, with the line breaks around it.
  EXPECT_THAT(Json::ParseLenient(audit)["auditoria"][2]["Rejeicoes"]["mensagens"][0].Text(),
              testing::AllOf(testing::StartsWith("\nRejeição[4]: d'água \"é\" a\\b"),
                             testing::EndsWith("\u2028 \u2029 </script>\r")));
  EXPECT_NO_THROW(Json::Parse(service.Report(note, /*json=*/true)));
}

}  // namespace
}  // namespace kmr::service
