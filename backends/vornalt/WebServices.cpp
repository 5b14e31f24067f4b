#include "backends/vornalt/CertificateStore.h"
#include "backends/vornalt/Network.h"
#include "backends/vornalt/kmrVornalt.h"
#include "platform/archive/Compression.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace kmr::vornalt {

using namespace platform;

namespace {

// What a SOAP 1.2 or 1.1 fault says; nothing for any other reply.
std::optional<std::string> FaultReason(const std::optional<XmlDocument>& reply) {
  const XmlNode fault = reply ? reply->Root().Child("Body").Child("Fault") : XmlNode();
  if (!fault) return std::nullopt;
  for (const XmlNode reason : {fault.Child("Reason").Child("Text"), fault.Child("faultstring")}) {
    if (reason) return Trim(reason.Text());
  }
  return Trim(fault.Text());
}

// A fault usually comes with an error status, and its reason says more than that status does.
std::string Post(const HttpRequest& request) {
  HttpResponse response;
  try {
    response = SendHttp(request);
  } catch (const EHttpStatusError& error) {
    const auto reason = FaultReason(XmlDocument::TryParse(DecodeText(error.Body)));
    if (!reason) throw;
    throw EVornaltError(Fmt("%s. Falha SOAP: %s", error.Message(), *reason));
  }
  if (response.status >= 300) {
    throw EVornaltError(Fmt("O serviço mudou de endereço (%d): %s", response.status, response.location));
  }
  return DecodeText(response.body);
}

XmlNode FindResult(const XmlDocument& reply, std::string_view tag, std::string_view target_namespace) {
  const std::vector<XmlNode> namesakes = tag.empty() ? std::vector<XmlNode>() : reply.Node().Descendants(tag);
  for (const XmlNode element : namesakes) {
    if (element.NamespaceUri() == target_namespace) return element;
  }
  return namesakes.empty() ? reply.Node().Descendant("nfeResultMsg") : namesakes.front();
}

}  // namespace

std::string TkmrVornalt::PostSOAP(std::string_view url, std::string_view content, std::string_view soap_action,
                                  std::string_view result_tag, std::string_view target_namespace) const {
  // A redirect would drop the envelope, and the page at its end would pass for the answer.
  HttpRequest request =
      Configured({.method = "POST",
                  .url = Trim(url),
                  .content_type = Format(R"(application/soap+xml; charset=utf-8; action="%s")", soap_action),
                  .body = std::string(content),
                  .follow_redirects = false},
                 HttpSettings);
  const CertificateChoice& choice = HttpSettings.Certificate;
  if (!choice.File.empty() || !TrimView(choice.Name).empty()) request.tls.client_certificate = OpenCertificate(choice);

  std::string text = Post(request);
  const std::optional<XmlDocument> reply = XmlDocument::TryParse(text);
  if (const auto reason = FaultReason(reply)) throw EVornaltError(Fmt("Falha SOAP: %s", *reason));
  const XmlNode result = reply ? FindResult(*reply, result_tag, target_namespace) : XmlNode();
  return result ? result.InnerXml() : text;
}

void TkmrVornalt::UpdateResource(std::string_view url, std::string_view file_name) const {
  std::string content = SendHttp(Configured({.url = std::string(url)}, HttpSettings)).body;
  if (IsZip(content)) content = UnzipFirstFile(content);
  ForceDirectories(ExtractFilePath(ExpandFileName(file_name)));
  WriteFile(file_name, content);
}

std::string TkmrVornalt::RequestAutoUpdaterLocal(std::string_view version, std::string_view document,
                                                 std::string_view content, std::string_view method,
                                                 std::string_view url, int time_out_milliseconds,
                                                 std::int64_t process_id) {
  const FormFields fields = {{"versao", std::string(version)},
                             {"documento", std::string(document)},
                             {"conteudo", std::string(content)},
                             {"pid", std::to_string(process_id)}};
  HttpRequest request = SameText(method, "GET") ? HttpRequest{.url = WithQuery(url, fields)} : FormPost(url, fields);
  request.method = UpperCase(method);
  request.time_out = std::chrono::milliseconds(time_out_milliseconds);
  return DecodeText(SendHttp(request).body);
}

}  // namespace kmr::vornalt
