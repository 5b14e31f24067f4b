#include "backends/report/Renderer.h"
#include "tests/nfe/events/Bancada.h"
#include "tests/support/SmtpServer.h"

namespace kmr::nfe {
namespace {

using namespace platform;
using test::Thrown;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;

// Keeps what it is asked, and exports the report's data in place of a page.
struct Gravador : report::Renderer {
  void Print(const report::PrintSettings& settings) override { pedidos.emplace_back("imprimir", settings); }
  void Preview(const report::PrintSettings& settings) override { pedidos.emplace_back("visualizar", settings); }
  void Edit(const report::PrintSettings& settings) override { pedidos.emplace_back("editar", settings); }
  void Export(const report::PrintSettings& settings) override {
    pedidos.emplace_back("exportar", settings);
    WriteFile(settings.ExportFile, settings.ReportData);
  }

  std::vector<std::pair<std::string, report::PrintSettings>> pedidos;
};

class CartaAutorizada : public Eventos {
 protected:
  CartaAutorizada() {
    report::SetRenderer(gravador);
    danfe.SetVersao(TVersaoManual::vm60);
    eventos.DiretorioTemplates = host.Path("Templates/vm60/");
    EnviarCarta();
  }
  ~CartaAutorizada() override { report::SetRenderer(nullptr); }

  std::shared_ptr<Gravador> gravador = std::make_shared<Gravador>();
  const std::string modelo = host.Write("Templates/cce/Impressao/ModeloCCe.rtm", "");
  const std::string carta = host.Path("Copias/" + kChave + "-cce.xml");
};

TEST_F(CartaAutorizada, ReachesTheRendererWithItsSettings) {
  eventos.ImpressaoCCeSettings = {.ModeloRTM = " ", .QtdeCopias = 2, .Impressora = "guardada"};
  eventos.ImprimirCCe(carta, "laser");
  eventos.VisualizarCCe(ReadFile(carta));
  eventos.EditarModeloCCe(carta);
  eventos.ExportarCCe(carta, "");
  eventos.OnEscolherArquivo = [&](std::string_view, std::string_view) { return host.Path("carta.html"); };
  eventos.ExportarCCe(carta, "");
  eventos.ExportarCCe(carta, host.Path("carta.pdf"));
  EXPECT_EQ(
      Thrown<EkmrEventoCheckParams>([&] { eventos.VisualizarCCe(test::Edited(ReadFile(carta), ">135<", ">573<")); }),
      "A CCe não está Autorizada.");

  using testing::Key;
  ASSERT_THAT(gravador->pedidos,
              ElementsAre(Key("imprimir"), Key("visualizar"), Key("editar"), Key("exportar"), Key("exportar")));
  const report::PrintSettings& impressao = gravador->pedidos[0].second;
  EXPECT_EQ(impressao.TemplateFile, modelo);
  EXPECT_EQ(impressao.PrinterName, "laser");
  EXPECT_EQ(impressao.Copies, 2);
  EXPECT_EQ(gravador->pedidos[3].second.Format, report::ExportFormat::kHtml);
  EXPECT_THAT(host.Read("carta.html"), HasSubstr(kTexto));
  EXPECT_EQ(gravador->pedidos[4].second.Format, report::ExportFormat::kPdf);  // not the HTML of the export before
}

TEST_F(CartaAutorizada, IsMailedWithItsPrint) {
  const test::SmtpServer smtp({.tls = test::SmtpServerOptions::Tls::kStartTls, .user = "ana", .secret = "segredo"});
  email = {.EmailRemetente = "de@example.com",
           .EmailDestinatario = "para@example.com",
           .CCo = "oculto@example.com",
           .Assunto = "Correção",
           .ServidorSmtp = "localhost",
           .Porta = smtp.Port(),
           .UseTLS = TUseTLS::utUseRequireTLS,
           .Autenticacao = true,
           .Usuario = "ana",
           .Senha = "segredo"};
  eventos.AnexarDanfePDF = true;
  eventos.DiretorioTemporario = host.Path();
  eventos.EnviarCCeDestinatario(carta);
  EXPECT_EQ(Thrown<EkmrNFeException>([&] { eventos.EnviarCCeDestinatario("x.xml"); }),
            "Erro ao enviar CCe ao destinatario: Arquivo: [x.xml] XML da CCe não foi encontrado");

  const std::vector<test::ReceivedMail> mensagens = smtp.Messages();
  ASSERT_EQ(mensagens.size(), 1);
  EXPECT_TRUE(mensagens[0].encrypted);
  EXPECT_EQ(mensagens[0].headers.at("Subject"), "Correção");
  EXPECT_THAT(mensagens[0].recipients, ElementsAre("para@example.com", "oculto@example.com"));
  EXPECT_THAT(mensagens[0].attachments,
              ElementsAre(Pair(kChave + "-cce.pdf", HasSubstr(kTexto)), Pair(kChave + "-cce.xml", ReadFile(carta))));
}

}  // namespace
}  // namespace kmr::nfe
