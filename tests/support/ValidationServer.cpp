/*
 * Answers HTTP requests by checking the user and passing the form fields to a host in the same
 * process. A client first asks /kestrumgui/validar, which only returns the address of
 * /kestrumgui/resultado, where the validation takes place. Validation and download both check the
 * credentials before they reach the host.
 */
#include "tests/support/ValidationServer.h"

#include "host/ControlInstallation.h"
#include "infra/kmrCriptografia.h"
#include "platform/runtime/Encoding.h"
#include "service/utils/kmrKestrumGUIUtils.h"

namespace kmr::test {
namespace {

std::string FieldOf(const ReceivedRequest& request, std::string_view name) {
  return platform::AnsiToUtf8(request.Field(name));
}

// The password arrives encrypted and is decrypted only when the login matches.
bool IsKnownUser(std::string_view login, std::string_view password) {
  return login == ValidationServer::kLogin && TkmrCriptografia::Decrypt(password) == ValidationServer::kPassword;
}

}  // namespace

// The host is kept by reference, so it must outlive this object. It is bound before server_ is
// built, since requests use it through the captured this.
ValidationServer::ValidationServer(const host::TkmrHost& host)
    : host_(host), server_([this](const ReceivedRequest& request) { return Answer(request); }) {}

Reply ValidationServer::Answer(const ReceivedRequest& request) const {
  if (request.path == "/kestrumgui/validar") return {.body = server_.Url("/kestrumgui/resultado")};
  if (request.path == "/kestrumgui/resultado") return {.body = Validate(request)};
  if (request.path == "/kestrumgui/downloadscripts") return {.body = Download(request)};
  return {.status = 404};
}

std::string ValidationServer::Validate(const ReceivedRequest& request) const {
  if (!IsKnownUser(FieldOf(request, "Login"), FieldOf(request, "Senha"))) return "EXCEPTION,Usuário não encontrado";
  // Only txtXML changes its name on the way to the host.
  host::TFields fields = {{"XML", FieldOf(request, "txtXML")}};
  for (const char* name : {"Login", "Client", "CodProduto", "handleestagio"})
    fields.emplace_back(name, FieldOf(request, name));
  return service::TkmrKestrumGUIUtils::FormatKestrumGUIResponse(*host_.Request("kmrValidacaoPersonalizada", fields),
                                                                request.Field("TipoResposta") == "1");
}

std::string ValidationServer::Download(const ReceivedRequest& request) const {
  if (!IsKnownUser(FieldOf(request, "login"), FieldOf(request, "senha")))
    return R"({"result":"false","mensagem":"Usuário inválido."})";
  // The host gets the fixed login and product 1, whatever product the request names.
  const auto record = host_.Request("kmrDownloadScripts", {{"Login", std::string(kLogin)}, {"CodProduto", "1"}});
  return (*record)["Resultado"].AsString();
}

ControlHost::ControlHost() {
  kmr::host::InstallControlSettings();
  kmr::host::InstallControlRules(host);
}

}  // namespace kmr::test
