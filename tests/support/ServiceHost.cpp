#include "tests/support/ServiceHost.h"

#include "service/plugin/kmrKestrumNFeConfig.h"
#include "service/utils/kmrKestrumGUIUtils.h"
#include "tests/support/EngineData.h"
#include "tests/support/Keys.h"
#include "tests/support/RulesDatabase.h"

namespace kmr::test {

ServiceFolder::ServiceFolder() {
  InstallEngineData(*this);
  InstallRulesDatabase(*this);
  Install("Plugins");
  Install("Amostras");
  Link("Templates", StagePath("Templates"));
}

std::string ServiceHost::Answer(std::string_view key, const host::TFields& fields) const {
  return host.Request(key, fields)->Items("Resultado").AsString();
}

std::string ServiceHost::Report(std::string_view document, bool json) const {
  return service::TkmrKestrumGUIUtils::FormatKestrumGUIResponse(*host.Validate(std::string(document)), json);
}

void ServiceHost::Set(std::string_view key, std::string_view value) const {
  service::GetKestrumNFeConfig().WriteString(key, value);
}

void ServiceHost::InstallSigningCertificate() const {
  InstallSigner(folder);
  Set("NomeCertificado", kSignerName);
}

}  // namespace kmr::test
