#include "tests/support/TaxAuthority.h"

#include "backends/vornalt/kmrVornaltUtils.h"
#include "platform/runtime/IniFile.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Schema.h"
#include "tests/support/EngineData.h"
#include "tests/support/Keys.h"

namespace kmr::test {

using namespace platform;
using vornalt::TkmrVornaltUtils;

namespace {

constexpr char kSoapType[] = "application/soap+xml; charset=utf-8";

// By the XSD of that name and of the element's version.
std::string Violations(XmlNode element, std::string_view name) {
  const std::string xsd = Format("%s/%s_v%s.xsd", SchemaPackage("pl_010c"), name, element.Attribute("versao"));
  if (!HasCorpus() && !FileExists(xsd)) return {};  // the installed package lacks the tax-reform events
  const XmlDocument document = XmlDocument::CopyOf(element);
  std::string violations;
  for (const SchemaViolation& violation : LoadSchema(xsd)->Validate(document)) violations += violation.message + "\n";
  return violations;
}

AuthorityRequest Understand(const ReceivedRequest& received) {
  const XmlDocument envelope = XmlDocument::Parse(received.body);
  const XmlNode body = envelope.Root().Child("Body");
  const XmlNode zipped = body.Descendant("nfeDadosMsgZip");
  AuthorityRequest request{.address = received.path.substr(1),
                           .action = std::string(Between(received.Header("Content-Type"), "action=\"", "\"")),
                           .envelope = received.body,
                           .message = zipped ? TkmrVornaltUtils::DecompressBase64Gz(zipped.Text())
                                             : body.Descendant("nfeDadosMsg").InnerXml()};

  const XmlDocument message = XmlDocument::Parse(request.message);
  request.root = message.Root().LocalName();
  request.violations = Violations(message.Root(), request.root == "ConsCad" ? "consCad" : request.root);
  for (const XmlNode event : message.Root().Descendants("infEvento")) {
    request.violations += Violations(event.Child("detEvento"), "e" + event.Child("tpEvento").Text());
  }
  return request;
}

Reply SoapReply(int status, std::string_view body) {
  const std::string envelope =
      Format(R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="%s"><soap:Body>%s</soap:Body>)"
             "</soap:Envelope>",
             kSoap12Namespace, body);
  return {.status = status, .body = envelope, .content_type = kSoapType};
}

Reply Fault(std::string_view reason) {
  return SoapReply(500, Format("<soap:Fault><soap:Code><soap:Value>soap:Sender</soap:Value></soap:Code>"
                               "<soap:Reason><soap:Text><![CDATA[%s]]></soap:Text></soap:Reason></soap:Fault>",
                               reason));
}

}  // namespace

std::string AuthorityRequest::Value(std::string_view element) const {
  return XmlDocument::Parse(message).Node().Descendant(element).Text();
}

TaxAuthority::TaxAuthority(const HostFolder& host)
    : server_([this](const ReceivedRequest& received) { return Handle(received); },
              LoopbackServer::Security::kMutualTls) {
  AnswerEventsWith("135");
  InstallSigner(host);
  TrustAuthority(host);
  if (!DirectoryExists(host.Path("Esquemas/vm60/PLS"))) InstallEngineData(host);
  host.Link("Esquemas/epec", SchemaPackage("pl_010c"));
  InstallServersList(host, "Hom");
  InstallServersList(host, "Prod");
}

void TaxAuthority::InstallServersList(const HostFolder& host, std::string_view list) const {
  const std::string name = Concat("nfeServidores", list, ".ini");
  IniFile servers(ReadTextFile(StagePath(name)));
  for (const std::string& section : servers.Sections()) {
    for (const auto& [key, value] : servers.Entries(section)) {
      if (key != "endereco" && value.starts_with("http")) {
        servers.WriteString(section, key, Url(Concat(list, "/", section, "/", key)));
      }
    }
  }
  host.Write(name, servers.Text());
}

void TaxAuthority::Serve(std::string_view root, Service service) {
  const std::lock_guard lock(mutex_);
  services_[std::string(root)] = std::move(service);
}

void TaxAuthority::Serve(std::string_view root, std::string_view answer) {
  Serve(root, [text = std::string(answer)](const AuthorityRequest&) { return text; });
}

void TaxAuthority::AnswerEventsWith(std::string_view status) {
  Serve("envEvento", [code = std::string(status)](const AuthorityRequest& lot) { return EventAnswer(lot, code); });
}

void TaxAuthority::FailNext(int http_status) {
  const std::lock_guard lock(mutex_);
  failures_.push_back(http_status);
}

void TaxAuthority::TolerateViolations() {
  const std::lock_guard lock(mutex_);
  tolerant_ = true;
}

std::vector<AuthorityRequest> TaxAuthority::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

Reply TaxAuthority::Handle(const ReceivedRequest& received) {
  const std::lock_guard lock(mutex_);
  // Recorded first, so that even a post that makes no sense is counted.
  AuthorityRequest& request = requests_.emplace_back();
  request = Understand(received);
  if (!failures_.empty()) {
    const int status = failures_.front();
    failures_.pop_front();
    return {.status = status};
  }
  if (!tolerant_ && !request.violations.empty()) return Fault(request.violations);
  const auto service = services_.find(request.root);
  if (service == services_.end()) return Fault("Nobody serves " + request.root);
  const std::string answer = service->second(request);
  if (Contains(answer, ":Envelope")) return {.body = answer, .content_type = kSoapType};
  return SoapReply(200, Format(R"(<nfeResultMsg xmlns="%s/wsdl">%s</nfeResultMsg>)", kNFeNamespace, answer));
}

std::string TaxAuthority::EventAnswer(const AuthorityRequest& request, std::string_view status) {
  const XmlDocument lot = XmlDocument::Parse(request.message);
  const std::string origin = Format("<tpAmb>%s</tpAmb><verAplic>LOOPBACK</verAplic><cOrgao>%s</cOrgao>",
                                    request.Value("tpAmb"), request.Value("cOrgao"));
  std::string answers;
  for (const XmlNode event : lot.Root().Descendants("infEvento")) {
    // The answers of EPEC and of the cancellation of a failed delivery name the author's body, as their XSDs ask.
    const std::string type = event.Child("tpEvento").Text();
    const std::string author =
        IsOneOf(type, {"110140", "110193"})
            ? Format("<cOrgaoAutor>%s</cOrgaoAutor>", event.Child("detEvento").Child("cOrgaoAutor").Text())
            : "";
    answers += Format(R"(<retEvento versao="1.00"><infEvento>%s<cStat>%s</cStat><xMotivo>Evento processado</xMotivo>)"
                      "<chNFe>%s</chNFe><tpEvento>%s</tpEvento><nSeqEvento>%s</nSeqEvento>%s"
                      "<dhRegEvento>2026-01-15T16:59:41-03:00</dhRegEvento><nProt>135260005426267</nProt>"
                      "</infEvento></retEvento>",
                      origin, status, event.Child("chNFe").Text(), type, event.Child("nSeqEvento").Text(), author);
  }
  return Format(R"(<retEnvEvento xmlns="%s" versao="1.00"><idLote>%s</idLote>%s<cStat>128</cStat>)"
                "<xMotivo>Lote de Evento Processado</xMotivo>%s</retEnvEvento>",
                kNFeNamespace, request.Value("idLote"), origin, answers);
}

}  // namespace kmr::test
