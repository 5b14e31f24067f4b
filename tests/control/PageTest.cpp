#include <gmock/gmock.h>

#include "backends/presenter/kmrPresenterDialogX.h"
#include "control/Pagina.h"
#include "control/kmrKestrumClientException.h"
#include "control/kmrKestrumClientX.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Text.h"
#include "tests/support/Browser.h"
#include "tests/support/Folders.h"
#include "tests/support/Thrown.h"

namespace kmr::control {
namespace {

using namespace platform;
using test::Thrown;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

class Page : public testing::Test {
 protected:
  Page() {
    client_.SetDiretorioTemplates(host_.Link("Templates", test::StagePath("Templates")));
    presenter::SetViewer([this](std::string_view page) { page_ = page; });
  }
  ~Page() override { presenter::SetViewer({}); }

  // What the browser made of the page, without the script that holds the data.
  std::string Rendered(std::string_view json) {
    client_.ShowHtml(json);
    const std::string dom = test::DomInChromium(page_);
    EXPECT_THAT(dom, HasSubstr("<title>Resultado da validação</title>"));
    return std::string(Between(dom, "<main>", "</main>"));
  }

  test::HostFolder host_;
  TkmrKestrumClientX client_;
  std::string page_;
};

TEST_F(Page, BothLanguagesShowTheMessagesAndKeepHostileOnesInert) {
  const std::string attack = "</script><img src=x onerror=\"document.title='invadida'\">";
  const std::string report = Format(
      "{\"notas\":[\n{\"ID\":\"%0:s\",\"erros\":[\"Rejeição[\\\"><i>]: %0:s\",\"d'água c:\\\\x\\n#BaseUrl #Dados\"],"
      R"("validacao":["a regra"],"alertas":[]},{"ID":"Nota 2","valido":"XML Válido","alertas":["Alerta[1]: atenção"]}]})",
      EscapeJson(attack));
  for (const TLinguagem language : {TLinguagem::tlJavaScript, TLinguagem::tlHTML}) {
    client_.LinguagemResposta = language;
    client_.ExibirRegrasValidacao = true;
    const std::string main = Rendered(report);
    EXPECT_GE(CountOccurrences(main, "&lt;/script&gt;&lt;img src=x onerror="), 2U) << main;
    EXPECT_EQ(CountOccurrences(main, "<img"), CountOccurrences(main, "<img src=\"data:image/png;base64,"));
    EXPECT_THAT(main, AllOf(HasSubstr("\\x\n#BaseUrl #Dados"), HasSubstr("d'água"), HasSubstr("a regra"),
                            HasSubstr("XML Válido"), HasSubstr("atenção"), Not(HasSubstr("<i>"))));

    client_.ExibirRegrasValidacao = false;
    EXPECT_THAT(Rendered(report), Not(HasSubstr("a regra")));
    EXPECT_THAT(Rendered(R"({"result":"false","mensagem":"Login <inválido>"})"), HasSubstr("Login &lt;inválido&gt;"));
  }
}

TEST_F(Page, TheDataHasTheFormThatTemplatesRelyOn) {
  EXPECT_EQ(BuildJavaScriptResult(" {\"notas\":[]}\r\n", false), R"({"notas":[],"ExibeRegras": "0"})");
  EXPECT_EQ(
      BuildHtmlResult(R"({"notas":[{"ID":"N","erros":["Rejeição[225]: x","y"],"alertas":[]}]})", true),
      R"(<div id="textoResultado">Resultado</div><hr/><div class="nota"><h5>N</h5><div><p>)"
      R"(<img src="#BaseUrlimages/presenterDialog_erro.png" align="middle" /><span class="message">)"
      R"(O XML contém os seguintes erros:</span></p><ul class="erros"><a target="_blank" class="linksErros" )"
      R"(href="http:\\localhost\search\RejeicaoNFe225\"><li>Rejeição[225]: x</li></a><li>y</li></ul></div></ul></div>)");
  EXPECT_EQ(GetMessageCode("Alerta[17]: Campo ausente"), "Alerta17");
  EXPECT_THAT(BuildHtmlResult("{}", true), HasSubstr("Não foi possível realizar a validação."));

  client_.LinguagemResposta = TLinguagem::tlHTML;
  EXPECT_THROW(client_.ShowHtml("|Nota 1|XML Válido|"), EkmrKestrumClientTransformarEmHTMLException);
  EXPECT_FALSE(FileExists(host_.Path("KestrumClient_exception.log")));
}

TEST_F(Page, TheTemplateIsTheGivenTextOrAFileAndTheFolderStaysAsSet) {
  client_.ShowHtml("{}");
  EXPECT_EQ(client_.DiretorioTemplates(), host_.Path("Templates\\"));

  TkmrKestrumClientX bare;
  EXPECT_EQ(Thrown<EkmrKestrumClientException>([&] { bare.ShowHtml("{}"); }),
            Format("Arquivo de template %s não foi encontrado.", host_.Path("index.html")));
  host_.Write("DiretorioRegras/index.html", "p\xE1gina #Largura #Altura #BaseUrla.css");
  bare.ShowHtml("{}");
  EXPECT_EQ(WithoutBom(page_), "página 1008px 500px file://" + host_.Path("a.css"));

  bare.TemplateHtml = "#BaseUrlb.png";
  bare.HtmlBaseUrl = "https://exemplo.invalid/";
  bare.ShowHtml("{}");
  EXPECT_EQ(WithoutBom(page_), "https://exemplo.invalid/b.png");
}

}  // namespace
}  // namespace kmr::control
