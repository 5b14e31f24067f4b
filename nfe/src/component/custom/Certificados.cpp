/*
 * Reads, checks, lists and removes certificates through the service component, turning failures
 * into EkmrCertStoreException. Most calls go through GetVornalt, which first applies the current
 * properties, while listing and removal need no instance.
 */
#include "backends/vornalt/kmrVornalt.h"
#include "nfe/src/component/kmrCustomNFe.h"

namespace kmr::nfe {

using namespace platform;
using vornalt::TkmrVornalt;

TkmrCertStringNFe& TkmrCustomNFe::NomeCertificado() {
  // With a file configured and no name yet, the name is read from the certificate on first access
  // and then kept.
  if (nome_certificado_.IsEmpty() && !CaminhoCertificado.empty()) {
    nome_certificado_.SetText(GetNomeCertificadoViaCaminho("", ""));
  }
  return nome_certificado_;
}

void TkmrCustomNFe::NomeCertificadoSetText(std::string_view text) {
  TkmrVornalt& vornalt = GetVornalt();
  // Set directly in both places because AplicarConfiguracoesHttp skips an empty name, so clearing
  // it would otherwise not get through.
  vornalt.SignerSettings.Certificate.Name = text;
  vornalt.HttpSettings.Certificate.Name = text;
  if (!text.empty()) CheckCertificate();
}

void TkmrCustomNFe::CheckCertificate() {
  FalhandoComo<EkmrCertStoreException>("", [&] { GetVornalt().CheckCertificate(); });
}

std::string TkmrCustomNFe::GetNomeCertificadoViaCaminho(std::string_view caminho, std::string_view senha) {
  return FalhandoComo<EkmrCertStoreException>("", [&] { return GetVornalt().CertificateNameByPath(caminho, senha); });
}

TDateTime TkmrCustomNFe::GetVencimentoCertificado() {
  return FalhandoComo<EkmrCertStoreException>("", [&] { return GetVornalt().CertificateExpiration(); });
}

TDateTime TkmrCustomNFe::GetValidadeInicialCertificado() {
  return FalhandoComo<EkmrCertStoreException>("", [&] { return GetVornalt().CertificateValidFrom(); });
}

void TkmrCustomNFe::ListarCertificados(StringList* lista) {
  if (lista == nullptr) throw EkmrCheckParams("A lista do certificado não foi instanciada. ", DiretorioLogErro());
  // The names are fetched before the caller's list is cleared, so a failure leaves that list as it
  // was.
  const std::vector<std::string> nomes = FalhandoComo<EkmrCertStoreException>("", TkmrVornalt::ListCertificates);
  lista->Clear();
  for (const std::string& nome : nomes) lista->Add(nome);
}

bool TkmrCustomNFe::RemoverCertificado(std::string_view certificate_name) {
  return FalhandoComo<EkmrCertStoreException>("", [&] { return TkmrVornalt::RemoveCertificate(certificate_name); });
}

}  // namespace kmr::nfe
