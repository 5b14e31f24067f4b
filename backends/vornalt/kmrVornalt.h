#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/vornalt/Settings.h"
#include "backends/vornalt/VornaltError.h"
#include "platform/runtime/DateTime.h"

namespace kmr::vornalt {

// The NF-e service component: signing, certificates, SOAP, e-mail and reports. It costs nothing to construct and
// belongs to one thread at a time. A failure throws a platform::Exception with a message for the user.
class TkmrVornalt {
 public:
  ISignerSettings SignerSettings;
  IHttpSettings HttpSettings;
  IEmailSettings EmailSettings;
  IPrintSettings PrintSettings;

  // Told the subject of the certificate that CheckCertificate is about to examine.
  std::function<void(std::string_view certificate_name)> OnCheckCertificate;

  // --- Signing and certificates, by SignerSettings

  // The text with a signature inserted after the element whose Id is `id`, and otherwise unchanged. A missing or
  // repeated Id throws.
  std::string SignXmlById(std::string_view xml, std::string_view id) const;

  // Throws unless the certificate can be opened and is valid now.
  void CheckCertificate() const;

  platform::TDateTime CertificateExpiration() const;
  platform::TDateTime CertificateValidFrom() const;

  // The subject of the certificate in a file, or of the configured one when `path` is empty.
  std::string CertificateNameByPath(std::string_view path, std::string_view password) const;

  // On the store of CertificateStore.h.
  static std::vector<std::string> ListCertificates();
  static bool RemoveCertificate(std::string_view name);

  // --- Web services, by HttpSettings

  // Posts a SOAP 1.2 envelope as it is. Gives the content of the reply's `result_tag`, else that of nfeResultMsg, else
  // the whole reply. Servers disagree on the result's namespace, so `target_namespace` only decides between elements
  // of that name. A fault throws with its reason; the message of an HTTP failure holds "Not Found (404)" or the like.
  std::string PostSOAP(std::string_view url, std::string_view content, std::string_view soap_action,
                       std::string_view result_tag, std::string_view target_namespace) const;

  // Replaces the file by what the address holds or, when that is a ZIP archive, by its first file. A failure leaves
  // the old one.
  void UpdateResource(std::string_view url, std::string_view file_name) const;

  // Asks the update service of this machine, never through the proxy, and gives its answer. The fields "versao",
  // "documento", "conteudo" and "pid" go in the query of a GET and in the form of any other method.
  static std::string RequestAutoUpdaterLocal(std::string_view version, std::string_view document,
                                             std::string_view content, std::string_view method, std::string_view url,
                                             int time_out_milliseconds, std::int64_t process_id);

  // --- E-mail, by EmailSettings

  // `addresses` are separated by "," or ";", and `attachments` holds one file name a line. Under OAuth2, an access
  // token that is missing or about to expire is renewed first.
  void SendEmail(std::string_view addresses, std::string_view attachments);

  // The address at which the user grants access; the provider then sends a code to `redirection_endpoint`.
  std::string OAuth2AuthorizationRequest(std::string_view redirection_endpoint);

  // Exchanges that code for the tokens of EmailSettings.
  void OAuth2AuthCodeToTokens(std::string_view code);

  // --- Reports, by PrintSettings, through report::CurrentRenderer

  void PrintReport() const;
  void PreviewReport() const;
  void ExportReport() const;
  void EditReport() const;

 private:
  std::string redirection_endpoint_;  // the provider wants it again with the code
};

}  // namespace kmr::vornalt
