/*
 * Checks how the text of an audit becomes a JSON summary, a mail and a full HTML report. Answer
 * builds the text note by note, Summary turns it into JSON with the counts and sampled messages,
 * and the AuditPages fixture hands both to the page builder. The summary tests need no fixture,
 * while the page tests first set the plugin folder and the display limit. The last test renders
 * the report in Chromium and reads the resulting DOM.
 */
#include <gmock/gmock.h>

#include <set>

#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"
#include "service/kmrService.h"
#include "service/plugin/kmrKestrumNFeConfig.h"
#include "service/utils/ResultadoDoLote.h"
#include "service/workers/audit/Auditoria.h"
#include "service/workers/audit/Linhas.h"
#include "service/workers/audit/Paginas.h"
#include "service/workers/audit/Resumo.h"
#include "tests/support/Browser.h"
#include "tests/support/Folders.h"

namespace kmr::service {
namespace {

using namespace platform;
using Resumo = TkmrMontarResultadoAuditoriaWorker;
using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

// The answer for a file with a note for each text.
std::string Answer(std::initializer_list<std::string_view> notes) {
  std::string answer;
  int number = 0;
  for (const std::string_view note : notes) AcrescentarNota(answer, Format("NFe%d", ++number), note);
  return answer;
}

std::string Sample(std::string_view text, int most, const TSorteio& draw = SortearAoAcaso) {
  return Resumo::GetAlertasRandom("Alertas", text, LinhasDaAuditoria().alerta, most, draw);
}

// Uses the real random draw, so with more than three messages of a kind the chosen ones vary
// between runs.
std::string Summary(std::string_view text) {
  return Format(R"({"auditoria":[ %s , %s, %s]})", Resumo::GetQuantidadeValidacao(TrimView(text)), Sample(text, 3),
                Resumo::GetAlertasRandom("Rejeicoes", text, LinhasDaAuditoria().rejeicao, 3));
}

TEST(AuditSummary, CountsEachKindOfLineAndCallsTheRestSchemaFailures) {
  // Several lines quote the wording of another kind, such as an alert that mentions a signature.
  // Each must count once, by its own kind: the quoted 'Nota NFe1' must not raise the notes from 3
  // to 4.
  const std::string text = Answer(
      {"XML Válido\r\nAlerta[1]: Assinatura inválida?", "Rejeição[2]: b\r\nRegra de Validação[2]: c\r\nRejeição[3]: d",
       "Assinatura inválida\r\nFalha de Esquema: 'XML Válido'\r\nFalha de Esquema: 'Nota NFe1'"});
  EXPECT_EQ(Resumo::GetQuantidadeValidacao(TrimView(text)),
            R"({"notas": "3", "rejeicao": "2", "falhaesquema" : "2", "regradevalidacao" : "1", "alertas":"1"})");

  // A note counts even when its id is empty or lacks the NFe prefix.
  std::string misnamed;
  for (const std::string_view id : {"", "X1"}) AcrescentarNota(misnamed, id, "Falha de Esquema: Id");
  EXPECT_THAT(Resumo::GetQuantidadeValidacao(TrimView(misnamed)),
              testing::StartsWith(R"({"notas": "2", "rejeicao": "0", "falhaesquema" : "2",)"));
}

TEST(AuditSummary, SamplesDifferentMessagesNewestFirst) {
  EXPECT_EQ(Sample("", 3), R"({"Alertas" : {"quantidade" : "0", "mensagens" : ["Não possui nenhuma mensagem"]}})");
  // The first two alerts differ only in case, accented letters included, so the quantity is 2.
  // Both fit within the limit of 3, so their order is fixed despite the random draw.
  EXPECT_EQ(Sample("\nAlerta \"ação\"\r\nAlerta \"AÇÃO\"\r\nAlerta \\", 3),
            R"({"Alertas" : {"quantidade" : "2", "mensagens" : ["\nAlerta \\","\nAlerta \"ação\"\r"]}})");

  // A draw of limit - 1 takes the last candidate. Newest first, that is Alerta 1; the next pick is
  // Alerta 5 and not Alerta 2, which fits the newest message moving into the vacated place.
  const std::string_view five = "\nAlerta 1\nAlerta 2\nAlerta 3\nAlerta 4\nAlerta 5";
  EXPECT_THAT(Sample(five, 2, [](std::size_t limit) { return limit - 1; }),
              HasSubstr(R"(["\nAlerta 1","\nAlerta 5"])"));
  // Two different messages out of five, with order counting, give 5 * 4 = 20 samples. With an even
  // draw, 1000 rounds make a missing one practically impossible.
  std::set<std::string> samples;
  for (int i = 0; i < 1000; ++i) samples.insert(Sample(five, 2));
  EXPECT_EQ(samples.size(), 5 * 4);
}

class AuditPages : public testing::Test {
 protected:
  AuditPages() {
    GetKestrumNFeConfig().PluginsDir = host_.Path("Plugins");
    GetKestrumNFeConfig().WriteInteger("QuantidadeExibicoes", 3);
  }

  // The template repeats both placeholders to show that only the first of each is filled. The
  // second pair must survive as the ending "|%s|%link".
  std::string Mail(std::string_view text, std::string_view address = "http://h") const {
    const TPaginasDaAuditoria pages(host_.Write("page.html", "%link|%s|%s|%link"));
    return pages.GerarMensagemEmail(Summary(text), text, address, "7");
  }

  // Declared before the service, so the folder is built first and destroyed last.
  test::HostFolder host_;
  TkmrService service_;
};

TEST_F(AuditPages, TheMailOffersTheReportOnlyWhenItsSamplesMayHideSomething) {
  // With no link to offer, the first %link becomes empty text and the mail starts at the bar.
  EXPECT_THAT(Mail(""),
              AllOf(testing::StartsWith("|<div"), HasSubstr("Não existem notas válidas"), EndsWith("|%s|%link")));
  EXPECT_THAT(Mail(Answer({"XML Válido"})),
              AllOf(HasSubstr("Todas as notas estão válidas."), HasSubstr("Alertas: 0.</p>")));
  EXPECT_THAT(Mail(Answer({"Assinatura inválida"})),
              AllOf(HasSubstr("assinaturas inválidas"), Not(HasSubstr("Todas"))));
  EXPECT_THAT(Mail(Answer({"Falha de Esquema: x"})),
              AllOf(HasSubstr("Existem falhas de esquema."), Not(HasSubstr("Todas"))));
  // Two rejections and two alerts stay below the limit of 3, so no link appears.
  EXPECT_THAT(
      Mail(Answer({"Rejeição[1]\r\nAlerta[1]", "Rejeição[2]\r\nAlerta[2]"})),
      AllOf(Not(HasSubstr("href")), HasSubstr("Rejeições: 2, dentre elas:"), HasSubstr("Alertas: 2, dentre eles:")));
  // Three rejections reach the limit and bring the link, with qtdxml=3 for the three notes. The %s
  // in the address and the %link in the message must stay literal, not be taken as placeholders.
  EXPECT_THAT(Mail(Answer({"Rejeição[1]: %link <i>", "Rejeição[2]", "Rejeição[3]"}), "http://h/%s\""),
              AllOf(testing::StartsWith(R"(<a href="http://h/%s&quot;/AuditoriaCompleta/index.html?id=7&qtdxml=3")"),
                    HasSubstr("Rejeição[1]: %link &lt;i&gt;"), EndsWith("|%s|%link")));
}

TEST_F(AuditPages, ADocumentCanNeitherScriptTheReportNorPassForValid) {
  host_.Link("images", test::StagePath("images"));
  const std::string attack = "<img src=x onerror=\"document.title='owned'\">";
  std::string first;
  // The markup goes into the id as well as the messages, and the rejection quotes "XML Válido"
  // without making its note valid.
  AcrescentarNota(first, attack + "1",
                  Concat("Rejeição[1]: XML Válido ", attack, "\r\nRegra de Validação[1]: ", attack));
  const std::string collection = Concat(
      first, kMarcadorAuditoria,
      Answer({"XML Válido\r\nAlerta[1]: " + attack, "Assinatura inválida\r\nFalha de Esquema: x"}), kMarcadorAuditoria);
  const std::string report =
      TPaginasDaAuditoria(test::StagePath("Auditoria/email.html")).GerarRelatorioCompleto(collection);
  // Waits for the load event, when image widths are known, and then appends them to the title. A
  // broken image would add a 0.
  const std::string probe =
      "<script>onload = () => document.title += [...document.images].map(i => i.naturalWidth)</script>";

  const std::string dom = test::DomInChromium(report + probe);
  EXPECT_EQ(Between(dom, "<title>", "</title>"), "Auditoria de NF-e22,22,22,22,22")
      << "each icon loads, and nothing else";
  EXPECT_EQ(CountOccurrences(dom, "class=\"nota\""), 3);
  EXPECT_EQ(CountOccurrences(dom, "class=\"valido\""), 1);
  // One escaped copy each for the id, the rejection, the rule line and the alert.
  EXPECT_EQ(CountOccurrences(dom, "&lt;img src=x"), 4);
  EXPECT_THAT(dom, HasSubstr("<li>Existem falhas de esquema</li><li>\nAssinatura inválida</li>"));
}

}  // namespace
}  // namespace kmr::service
