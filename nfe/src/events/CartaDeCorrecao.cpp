// Printing and mailing a correction letter.

#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/danfe/kmrNFeDanfe.h"
#include "nfe/src/events/kmrNFeEventos.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;

std::string TkmrImpressaoCCeSettings::GetParams() const {
  return Format("ModeloRTM=%s\r\nLogotipoEmitente=%s\r\nQtdeCopias=%d\r\n", ModeloRTM, LogotipoEmitente, QtdeCopias);
}

void TkmrNFeEventos::PreencherParametrosCCe() {
  const TkmrImpressaoCCeSettings& impressao = ImpressaoCCeSettings;
  const std::string modelo = TrimView(impressao.ModeloRTM).empty()
                                 ? ForaDaPastaDoManual(DiretorioTemplates, "cce/Impressao/ModeloCCe.rtm")
                                 : impressao.ModeloRTM;
  parametros_de_impressao_.Clear();
  parametros_de_impressao_.Add(Format("QtdeCopias=%d", impressao.QtdeCopias));
  parametros_de_impressao_.Add("ArquivoRtm=" + modelo);
  parametros_de_impressao_.Add("LogotipoEmitente=" + impressao.LogotipoEmitente);
  parametros_de_impressao_.Add("LineDelimiter=" + impressao.LineDelimiter);
}

void TkmrNFeEventos::PrepararImpressao(Texto xml_cce) {
  VerificarCCeAutorizada(xml_cce);
  PreencherParametrosCCe();
}

TkmrNFeDanfe& TkmrNFeEventos::DanfeCom(Texto xml_cce) {
  danfe_.SetXML(xml_cce);
  danfe_.SetParams(parametros_de_impressao_.Text());
  return danfe_;
}

void TkmrNFeEventos::ImprimirCCe(Texto xml_cce, Texto impressora) {
  PrepararImpressao(xml_cce);
  parametros_de_impressao_.Add(Concat("Impressora=", impressora));
  DanfeCom(xml_cce).Imprimir();
}

void TkmrNFeEventos::VisualizarCCe(Texto xml_cce) {
  PrepararImpressao(xml_cce);
  DanfeCom(xml_cce).Visualizar();
}

void TkmrNFeEventos::EditarModeloCCe(Texto xml_cce) {
  PrepararImpressao(xml_cce);
  DanfeCom(xml_cce).Editar();
}

void TkmrNFeEventos::ExportarCCe(Texto xml_cce, Texto salvar_como) {
  PrepararImpressao(xml_cce);
  std::string arquivo(salvar_como);
  ImpressaoCCeSettings.SalvarComo = arquivo;
  if (arquivo.empty() && OnEscolherArquivo) arquivo = OnEscolherArquivo("pdf", "Arquivo PDF (*.pdf)|*.pdf");
  if (arquivo.empty()) return;
  // The name sets the format every time, so that a PDF after an HTML export is a PDF, not more HTML.
  const bool html = IsOneOf(ExtractFileExt(arquivo), {".htm", ".html"});
  parametros_de_impressao_.SetValue("FormatoExportacao", html ? "2" : "1");
  parametros_de_impressao_.Add("SalvarComo=" + arquivo);
  DanfeCom(xml_cce).Exportar();
}

void TkmrNFeEventos::AtualizarEmailSettings() {
  const TkmrEmailSettings& origem = EmailSettings();
  vornalt::IEmailSettings& destino = servico_.EmailSettings;
  destino.Server = origem.ServidorSmtp;
  destino.Authenticate = origem.Autenticacao;
  destino.From = origem.EmailRemetente;
  destino.Subject = origem.Assunto;
  destino.Message = origem.Mensagem;
  destino.User = origem.Usuario;
  destino.Password = origem.Senha;
  destino.Port = origem.Porta;
  destino.TimeOut = origem.TimeOut;
  destino.Html = origem.ConteudoHtml;
  destino.Cc = origem.CC;
  destino.Bcc = origem.CCo;
  destino.Attempts = origem.QtdeTentativas;
  destino.Security = static_cast<SmtpSecurity>(origem.UseTLS);
}

std::string TkmrNFeEventos::ExportarAnexo(Texto arquivo) {
  const std::string nome = ReplaceAll(ExtractFileName(arquivo), ExtractFileExt(arquivo), "");
  std::string pdf = JoinPath(DiretorioTemporario, nome + ".pdf");
  ExportarCCe(ReadTextFile(arquivo), pdf);
  if (!FileExists(pdf)) throw EkmrFileNotFoundException(Fmt("Arquivo não Encontrado: %s ", pdf), DiretorioLogErro);
  return pdf;
}

void TkmrNFeEventos::EnviarCCeDestinatario(Texto arquivo) {
  Proteger<EkmrNFeException>("Erro ao enviar CCe ao destinatario: %s", DiretorioLogErro, [&] {
    VerificarParametro(arquivo.empty(), "É necessário informar o arquivo XML para Anexar no Email.");
    if (!FileExists(arquivo)) {
      throw EkmrEventoFileNotFoundException(Fmt("Arquivo: [%s] XML da CCe não foi encontrado", arquivo),
                                            DiretorioLogErro);
    }
    StringList anexos;
    anexos.Add(arquivo);
    if (AnexarDanfePDF) anexos.Add(ExportarAnexo(arquivo));
    AtualizarEmailSettings();
    servico_.SendEmail(EmailSettings().EmailDestinatario, anexos.Text());
  });
}

}  // namespace kmr::nfe
