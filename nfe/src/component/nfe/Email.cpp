#include "backends/vornalt/kmrVornalt.h"
#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/component/kmrNFe.h"
#include "nfe/src/events/kmrNFeEventos.h"
#include "platform/runtime/Finally.h"
#include "platform/runtime/Paths.h"

namespace kmr::nfe {

using namespace platform;
using vornalt::TkmrVornaltUtils;

namespace {

constexpr std::string_view kErroAoEnviar = "Erro ao enviar e-mail ao destinatário: ";

// The file of a note in a folder. The key is the caller's, and must not lead out of it.
std::string ArquivoDaNota(std::string_view pasta, std::string_view id, std::string_view final,
                          std::string_view path_log) {
  return JoinPath(pasta, Concat(ExigirChaveDeArquivo(id, path_log), final));
}

}  // namespace

// The tokens are taken back after a failure too: the provider may have retired the old ones by then.
void TkmrNFe::EnviarEmail(Texto destinatario, const StringList& anexos) {
  vornalt::TkmrVornalt& vornalt = GetVornalt();
  const Finally tokens([this] { AtualizarTokensEmail(); });
  vornalt.SendEmail(destinatario, anexos.Text());
}

// The failure names the recipient; its cause goes to the error log.
template <class E>
void TkmrNFe::EnviarOuFalhar(Texto destinatario, const StringList& anexos) {
  try {
    EnviarEmail(destinatario, anexos);
  } catch (const std::exception& erro) {
    RegistrarFalha(erro.what());
    throw E(Concat(kErroAoEnviar, destinatario), DiretorioLogErro());
  }
}

std::string TkmrNFe::AcharGuardado(Texto id, std::initializer_list<Texto> finais) {
  for (const Texto final : finais) {
    std::string arquivo = ArquivoDaNota(DiretorioXmlDestinatario(), id, final, DiretorioLogErro());
    if (FileExists(arquivo)) return arquivo;
  }
  return {};
}

void TkmrNFe::EnviarNotaDestinatario(Texto id_nfe, Texto log_envio, Texto log_recibo) {
  RefreshNFeData();
  ValidarConfiguracaoEmail();

  // A folder of this call's own holds nothing stale, and nothing of anyone else's is deleted with it.
  const TemporaryFolder pasta(DiretorioTemporario());
  StringList anexos;
  const auto anexar = [&](const std::string& arquivo) {
    if (!FileExists(arquivo))
      throw EkmrFileNotFoundException(Fmt("Arquivo não Encontrado: %s ", arquivo), DiretorioLogErro());
    anexos.Add(arquivo);
  };

  const std::string xml = ArquivoDaNota(pasta.Path(), id_nfe, "-nfe.xml", DiretorioLogErro());
  if (!log_envio.empty() || !log_recibo.empty()) {
    GerarXMLEnvioDestinatario(id_nfe, log_envio, log_recibo, xml);
  } else if (const std::string guardado = AcharGuardado(id_nfe, {".xml", "-nfe.xml"}); !guardado.empty()) {
    CopyFile(guardado, xml);
  } else {
    throw EkmrNFeException(Fmt("Xml da NFe: %s na pasta XMLDestinatário não encontrado.", id_nfe), DiretorioLogErro());
  }
  anexar(xml);
  if (AnexarDanfePDF) {
    const std::string pdf = ArquivoDaNota(pasta.Path(), id_nfe, ".pdf", DiretorioLogErro());
    ExportarDanfe("0000", ReadTextFile(xml), "", 1, pdf);
    anexar(pdf);
  }
  EnviarOuFalhar<EkmrNFeEnviarNotaDestinatarioException>(EmailSettings.EmailDestinatario, anexos);
}

// Makes the copy in `pasta`, and keeps it in DiretorioXmlDestinatario unless one is there.
std::string TkmrNFe::MontarCancelamento(Texto id, Texto log_ped_canc, Texto log_ret_canc, Texto pasta) {
  if (!FileExists(log_ped_canc) || !FileExists(log_ret_canc)) {
    throw EkmrNFeEnviarNotaCanceladaDestinatario("O Log informado está errado ou inválido.", DiretorioLogErro());
  }
  const std::string pedido = ReadTextFile(log_ped_canc);
  const Texto final = ElementoXml("evento", pedido).empty() ? "-can.xml" : "-caneve.xml";
  std::string arquivo = ArquivoDaNota(pasta, id, final, DiretorioLogErro());
  GerarXMLCancelamentoDestinatario(id, pedido, ReadTextFile(log_ret_canc), arquivo);
  try {
    WriteNewFile(ArquivoDaNota(CriarPasta(DiretorioXmlDestinatario()), id, final, DiretorioLogErro()),
                 ReadFile(arquivo));
  } catch (const EInOutError& erro) {
    RegistrarFalha(erro.what());
  }
  return arquivo;
}

void TkmrNFe::EnviarNotaCanceladaDestinatario(Texto id_nfe, Texto log_ped_canc, Texto log_ret_canc,
                                              Texto email_destinatario) {
  const TemporaryFolder pasta(DiretorioTemporario());
  const std::string arquivo = log_ped_canc.empty() && log_ret_canc.empty()
                                  ? AcharGuardado(id_nfe, {"-can.xml", "-caneve.xml"})
                                  : MontarCancelamento(id_nfe, log_ped_canc, log_ret_canc, pasta.Path());
  if (arquivo.empty()) {
    throw EkmrNFeException(Fmt("Xml de Cancelamento da NFe: %s não foi encontrado na pasta XMLDestinatário.", id_nfe),
                           DiretorioLogErro());
  }
  if (email_destinatario.empty()) email_destinatario = EmailSettings.EmailDestinatario;
  if (email_destinatario.empty()) {
    throw EkmrNFeEnviarNotaCanceladaDestinatario(
        "O endereço de email do destinatário deve ser preenchido antes de executar o envio.", DiretorioLogErro());
  }
  EnviarOuFalhar<EkmrNFeEnviarNotaCanceladaDestinatario>(email_destinatario, StringList(arquivo));
}

void TkmrNFe::EnviarNotaDestinatarioAnexos(Texto arquivo_pdf, Texto arquivo_xml, Texto outros) {
  RefreshNFeData();
  StringList anexos;
  for (const Texto arquivo : {arquivo_pdf, arquivo_xml}) {
    if (!arquivo.empty()) anexos.Add(arquivo);
  }
  for (const std::string& outro : TkmrVornaltUtils::ParseString(outros, ",")) {
    if (!FileExists(outro)) {
      throw EkmrNFeCheckParams(Fmt("Arquivo %s não encontrado para anexar ao email.", outro), DiretorioLogErro());
    }
    anexos.Add(outro);
  }
  if (arquivo_pdf.empty() && arquivo_xml.empty()) {
    throw EkmrCheckParams("É necessário informar pelo menos um arquivo para Anexar no Email", DiretorioLogErro());
  }
  for (const auto& [arquivo, descricao] : {std::pair{arquivo_pdf, "PDF da danfe"}, {arquivo_xml, "XML da NFe"}}) {
    if (arquivo.empty() || FileExists(arquivo)) continue;
    throw EkmrFileNotFoundException(Fmt("Arquivo: [%s] %s não foi encontrado", arquivo, descricao), DiretorioLogErro());
  }
  FalhandoComo<EkmrNFeEnviarNotaDestinatarioException>(kErroAoEnviar,
                                                       [&] { EnviarEmail(EmailSettings.EmailDestinatario, anexos); });
}

void TkmrNFe::EnviarCCeDestinatario(Texto cce) {
  TkmrNFeEventos& eventos = EventosConferidos();
  const TemporaryFolder pasta(DiretorioTemporario());
  eventos.DiretorioTemporario = pasta.Path();
  const Finally tokens([this] { AtualizarTokensEmail(); });
  eventos.EnviarCCeDestinatario(FileExists(cce)
                                    ? std::string(cce)
                                    : ArquivoDaNota(DiretorioXmlDestinatario(), cce, "-cce.xml", DiretorioLogErro()));
}

std::string TkmrNFe::TestarEmailConfig() {
  try {
    RefreshNFeData();
    ValidarConfiguracaoEmail();
    std::string assunto = "Teste de configuração de e-mail do Componente NFe";
    std::string mensagem = "Se você recebeu este email é porque suas configurações estão corretas!";
    const auto trocar = [&] {
      EmailSettings.Assunto.swap(assunto);
      EmailSettings.Mensagem.swap(mensagem);
    };
    trocar();
    const Finally restaurar(trocar);
    EnviarEmail(EmailSettings.EmailDestinatario, {});
    return {};
  } catch (const std::exception& erro) {
    return Concat("Erro ao testar configurações de email: ", erro.what());
  }
}

std::string TkmrNFe::OAuth2AuthorizationRequest(Texto redirection_endpoint) {
  return GetVornalt().OAuth2AuthorizationRequest(redirection_endpoint);
}

void TkmrNFe::OAuth2AuthCodeToTokens(Texto auth_code) {
  GetVornalt().OAuth2AuthCodeToTokens(auth_code);
  AtualizarTokensEmail();
}

}  // namespace kmr::nfe
