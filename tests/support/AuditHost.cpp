/*
 * Prepares a host folder and the billing database for audits, then turns each request into a named
 * call with its fields. Uploads are written under one fixed folder, and their paths are what the
 * unpack and audit requests take.
 */
#include "tests/support/AuditHost.h"

#include "host/persistence/Installation.h"
#include "platform/runtime/Text.h"
#include "service/billing/kmrBoletoDirect.h"

namespace kmr::test {

using platform::Concat;

constexpr std::string_view kUploads = "app.v2/uploads/";

// The address comes from the service's own class, so the tests and the service meet in the same
// billing database.
AuditHost::AuditHost() : billing(service::TBoletoDirect::EnderecoDoBanco()) {
  folder.Install("Auditoria");
  folder.Link("images", StagePath("images"));
  Set("CaminhoDiretorioUpload", kUploads);
  host::InstallBillingDatabase(billing.Address());
}

std::string AuditHost::Upload(std::string_view name, std::string_view bytes) const {
  return folder.Write(Concat(kUploads, name), bytes);
}

// The prefix ends in a slash, so an empty name gives the upload folder itself.
std::string AuditHost::UploadPath(std::string_view name) const { return folder.Path(Concat(kUploads, name)); }

std::string AuditHost::Unpack(std::string_view path) const {
  return Answer("kmrDescompactarArquivo", {{"path", std::string(path)}});
}

std::string AuditHost::Audit(std::string_view path, std::string_view email) const {
  return Answer("kmrGerarRelatorio",
                {{"filename", std::string(path)}, {"email", std::string(email)}, {"hostgui", "https://example.com"}});
}

std::string AuditHost::Boleto(std::string_view handle, std::string_view payer) const {
  return Answer("kmrEnviarBoletoviaEmail", {{"handleUsuario", std::string(handle)},
                                            {"CNPJ", "11444777000161"},
                                            {"identificacao", std::string(payer)},
                                            {"UsuarioEmail", "d'avila<i>@example.com"}});
}

}  // namespace kmr::test
