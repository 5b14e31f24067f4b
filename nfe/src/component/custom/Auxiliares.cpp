// The component's life, and the helpers that it makes on first use and hands its settings to.

#include "backends/vornalt/kmrVornalt.h"
#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/component/kmrCustomNFe.h"
#include "nfe/src/component/kmrNFeInterface.h"
#include "nfe/src/danfe/kmrNFeDanfe.h"
#include "nfe/src/events/kmrNFeEventos.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;
using vornalt::TkmrVornalt;
using vornalt::TkmrVornaltUtils;

TkmrCustomNFe::TkmrCustomNFe() {
  // Text set on the certificate name is passed on to the service component and checked there,
  // through NomeCertificadoSetText.
  nome_certificado_.OnSetText = [this](std::string_view text) { NomeCertificadoSetText(text); };
}

// The unique_ptr members need the complete helper types to delete them, and those are included
// here.
TkmrCustomNFe::~TkmrCustomNFe() = default;

// The settings are copied into the service component on each call, not just on creation, so a
// property changed between two calls takes effect at the next one.
TkmrVornalt& TkmrCustomNFe::GetVornalt() {
  if (!vornalt_) {
    vornalt_ = std::make_unique<TkmrVornalt>();
    vornalt_->OnCheckCertificate = [this](std::string_view certificate_name) {
      std::string copia(certificate_name);
      if (OnCheckCertificate) OnCheckCertificate(copia);
    };
    // Creating the component overwrites TipoCertificado. Code that needs the kind held before must
    // read it ahead of the first call, as GravarCertificado does.
    TipoCertificado = TCertificadoKind::ckFile;
  }
  AplicarConfiguracoesEmail();
  AplicarConfiguracoesHttp();
  AjustarInterfaceNFe();
  return *vornalt_;
}

// Needs vornalt_ to exist. The whole structure is replaced, tokens included, so tokens renewed by
// the service component are lost at the next GetVornalt unless AtualizarTokensEmail has copied
// them back first.
void TkmrCustomNFe::AplicarConfiguracoesEmail() {
  vornalt_->EmailSettings = {.Server = EmailSettings.ServidorSmtp,
                             .Port = EmailSettings.Porta,
                             .Security = static_cast<SmtpSecurity>(EmailSettings.UseTLS),
                             .TimeOut = EmailSettings.TimeOut,
                             .Attempts = EmailSettings.QtdeTentativas,
                             .Authenticate = EmailSettings.Autenticacao,
                             .User = EmailSettings.Usuario,
                             .Password = EmailSettings.Senha,
                             .From = EmailSettings.EmailRemetente,
                             .Cc = EmailSettings.CC,
                             .Bcc = EmailSettings.CCo,
                             .Subject = EmailSettings.Assunto,
                             .Message = EmailSettings.Mensagem,
                             .Html = EmailSettings.ConteudoHtml,
                             .UseOAuth2 = EmailSettings.UseOAuth2,
                             .OAuthProvider = EmailSettings.ProvedorOAuth,
                             .ClientId = EmailSettings.ClientId,
                             .ClientSecret = EmailSettings.ClientSecret,
                             .TenantId = EmailSettings.TenantId,
                             .AuthorizationEndpoint = Enderecos.OAuth2Autorizacao,
                             .TokenEndpoint = Enderecos.OAuth2Token,
                             .AccessToken = EmailSettings.AccessToken,
                             .RefreshToken = EmailSettings.RefreshToken,
                             .ExpireIn = EmailSettings.ExpireIn};
}

void TkmrCustomNFe::AtualizarTokensEmail() {
  EmailSettings.RefreshToken = vornalt_->EmailSettings.RefreshToken;
  EmailSettings.AccessToken = vornalt_->EmailSettings.AccessToken;
  EmailSettings.ExpireIn = vornalt_->EmailSettings.ExpireIn;
}

void TkmrCustomNFe::AplicarConfiguracoesHttp() {
  vornalt::IHttpSettings& http = vornalt_->HttpSettings;
  http.Proxy = Proxy;
  http.ProxyUser = Usuario;
  http.ProxyPassword = Senha;
  http.TimeOut = TimeOut;
  http.IgnoreInvalidCertificates = IgnoreInvalidCertificates;
  http.Certificate.Kind = static_cast<vornalt::CertificateKind>(TipoCertificado);
  // An empty property leaves the value that the service component already holds. Emptying
  // CaminhoCertificado therefore does not remove the file in use there.
  if (!CaminhoCertificado.empty()) http.Certificate.File = CaminhoCertificado;
  if (!SenhaCertificado.empty()) http.Certificate.Password = SenhaCertificado;
  if (!nome_certificado_.IsEmpty()) http.Certificate.Name = nome_certificado_.Text();
  // Copied after the fields above are settled, so that signing and the connection use the same
  // certificate.
  vornalt_->SignerSettings.Certificate = http.Certificate;

  // The default goes into the property itself, so the next WriteConfig also saves it.
  if (TrimView(HttpLibs).empty()) HttpLibs = "wininet,sbb";
}

void TkmrCustomNFe::AjustarInterfaceNFe() {
  // The interface is rebuilt when there is none or when the present one does not serve the chosen
  // version. References to the old one do not survive that. Needs vornalt_ to exist.
  if (!interface_ || !interface_->Atende(versao_manual_)) {
    interface_ = CriarInterfaceNFe(versao_manual_, nfe_data_, *vornalt_);
  }
}

void TkmrCustomNFe::SetVersaoManual(TVersaoManual versao) {
  versao_manual_ = versao;
  if (danfe_) danfe_->SetVersao(versao);
  // Without a service component there is nothing to build the interface on. GetVornalt then does
  // it later, from the version stored here.
  if (vornalt_) AjustarInterfaceNFe();
}

// Creates nothing: the interface must already have been made by GetVornalt, or this throws. The
// server file is looked up again on each call, so a change of environment or a deleted file is
// noticed before the interface is used.
TkmrNFEInterface& TkmrCustomNFe::GetInterfaceNFe() {
  if (!interface_) throw EkmrNFeConfigException("Versão do Manual não definida", DiretorioLogErro());
  const std::string arquivo = ArquivoServidores();
  const std::string_view ambiente = Ambiente == TAmbienteKind::akProducao ? "produção" : "homologação";
  if (arquivo.empty()) {
    throw EkmrNFeConfigException(Concat("Arquivo de servidores de ", ambiente, " não informado"), DiretorioLogErro());
  }
  if (!FileExists(arquivo)) {
    throw EkmrNFeConfigException(Concat("Arquivo \"", arquivo, "\" de servidores de ", ambiente, " não encontrado"),
                                 DiretorioLogErro());
  }
  interface_->DiretorioLogErro = DiretorioLogErro();
  interface_->EnderecoGTIN = Enderecos.ServicoGTIN;
  return *interface_;
}

TkmrVornaltUtils& TkmrCustomNFe::GetUtils() {
  // The object is made once, but the log switch and handlers are set each time, so that later
  // changes to them are picked up.
  if (!utils_) utils_ = std::make_unique<TkmrVornaltUtils>();
  utils_->SaveLogToFile = SalvarLogsEmDisco;
  utils_->OnLog = PorReferencia(OnLog);
  utils_->OnLogContent = PorReferencia(OnLogContent);
  return *utils_;
}

TkmrNFeDanfe& TkmrCustomNFe::GetDanfeNFe() {
  if (!danfe_) {
    danfe_ = std::make_unique<TkmrNFeDanfe>();
    // A version chosen before this object existed is applied here; later changes arrive through
    // SetVersaoManual.
    danfe_->SetVersao(versao_manual_);
  }
  danfe_->DiretorioLogErro = DiretorioLogErro();
  danfe_->SetValidarSubreport(ValidarSubreport);
  return *danfe_;
}

TkmrNFeEventos& TkmrCustomNFe::GetNFeEventos() {
  // The events component keeps references to these, and must find today's settings in them.
  TkmrVornalt& vornalt = GetVornalt();
  TkmrVornaltUtils& utils = GetUtils();
  TkmrNFeDanfe& danfe = GetDanfeNFe();
  // The references given here stay valid because the three helpers are created once and then
  // reused. The calls above still have to run each time, since they refresh the settings.
  if (!eventos_) eventos_ = std::make_unique<TkmrNFeEventos>(vornalt, utils, EmailSettings, danfe);
  eventos_->DiretorioLogErro = DiretorioLogErro();
  eventos_->SalvarLogsEmDisco = SalvarLogsEmDisco;
  return *eventos_;
}

TkmrNFeEventos& TkmrCustomNFe::GetNFeEventosConferido() {
  // This comes first because it goes through GetVornalt, which creates the interface that the next
  // call checks.
  TkmrNFeEventos& eventos = GetNFeEventos();
  GetInterfaceNFe();
  return eventos;
}

}  // namespace kmr::nfe
