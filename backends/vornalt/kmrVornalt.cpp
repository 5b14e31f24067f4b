#include "backends/vornalt/kmrVornalt.h"

#include "backends/vornalt/CertificateStore.h"
#include "platform/crypto/XmlSignature.h"

namespace kmr::vornalt {

using namespace platform;

std::string TkmrVornalt::SignXmlById(std::string_view xml, std::string_view id) const {
  return SignXml(xml, id, *OpenCertificate(SignerSettings.Certificate), SignerSettings.ElementName);
}

void TkmrVornalt::CheckCertificate() const {
  const auto certificate = OpenCertificate(SignerSettings.Certificate);
  const std::string name = certificate->Subject();
  if (OnCheckCertificate) OnCheckCertificate(name);
  const TDateTime now = Now();
  if (const TDateTime from = certificate->ValidFrom(); now < from) {
    throw EVornaltError(Fmt("O certificado \"%s\" só vale a partir de %s.", name, DateTimeToStr(from)));
  }
  if (const TDateTime until = certificate->ValidUntil(); now > until) {
    throw EVornaltError(Fmt("O certificado \"%s\" venceu em %s.", name, DateTimeToStr(until)));
  }
}

TDateTime TkmrVornalt::CertificateExpiration() const {
  return OpenCertificate(SignerSettings.Certificate)->ValidUntil();
}

TDateTime TkmrVornalt::CertificateValidFrom() const { return OpenCertificate(SignerSettings.Certificate)->ValidFrom(); }

std::string TkmrVornalt::CertificateNameByPath(std::string_view path, std::string_view password) const {
  if (path.empty()) return OpenCertificate(SignerSettings.Certificate)->Subject();
  return OpenCertificate({.File = std::string(path), .Password = std::string(password)})->Subject();
}

std::vector<std::string> TkmrVornalt::ListCertificates() { return ListStoredCertificates(); }

bool TkmrVornalt::RemoveCertificate(std::string_view name) { return RemoveStoredCertificate(name); }

void TkmrVornalt::PrintReport() const { report::CurrentRenderer()->Print(PrintSettings); }

void TkmrVornalt::PreviewReport() const { report::CurrentRenderer()->Preview(PrintSettings); }

void TkmrVornalt::ExportReport() const { report::CurrentRenderer()->Export(PrintSettings); }

void TkmrVornalt::EditReport() const { report::CurrentRenderer()->Edit(PrintSettings); }

}  // namespace kmr::vornalt
