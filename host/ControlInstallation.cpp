#include "host/ControlInstallation.h"

#include "control/RegrasLocais.h"
#include "control/kmrKestrumClientX.h"
#include "control/local/Vigencia.h"
#include "control/local/kmrKestrumLocal.h"
#include "platform/crypto/Certificate.h"
#include "platform/crypto/Secrets.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/IniFile.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/System.h"
#include "service/plugin/kmrKestrumNFeConfig.h"
#include "service/repository/kmrKestrumNFeRepositorio.h"
#include "service/utils/PacoteDaNota.h"
#include "service/utils/kmrKestrumGUIUtils.h"
#include "service/utils/kmrKestrumNFeUtils.h"

namespace kmr::host {

using namespace platform;
using namespace control;

namespace {

// A path that starts with a backslash lies under the host program's folder, which can therefore be moved.
constexpr std::string_view kRulesFolder = "\\Scripts\\";
constexpr std::string_view kSchemasFolder = "\\Esquemas\\";

struct TDefault {
  std::string_view section;
  std::string_view key;
  std::string_view value;
};

constexpr TDefault kDefaults[] = {
    {kSecaoNFe, "Login", "demo"},
    {kSecaoNFe, "Senha", ""},
    {kSecaoNFe, "Servidor", ""},
    {kSecaoNFe, "TipoResposta", "0"},
    {kSecaoNFe, "LinguagemResposta", "1"},
    {kSecaoNFe, "ExibirRegrasValidacao", "1"},
    {kSecaoNFe, "AtualizarRegrasAutomaticamente", "0"},  // there is no server yet
    {kSecaoLocal, "DiretorioRegras", kRulesFolder},
    {kSecaoLocal, "DiretorioEsquemas", kSchemasFolder},
    {kSecaoLocal, "DiretorioTemplates", "\\Templates\\"},
    {kSecaoLocal, "DiretorioLogErro", ""},
};

std::string NewPassword() {
  std::string password = RandomBytes(7);
  for (char& letter : password) letter = static_cast<char>('a' + static_cast<unsigned char>(letter) % 26);
  return password;
}

std::string ValidityTable() {
  service::TkmrKestrumNFeRepositorio repository;
  repository.XSDFileName = service::GetKestrumNFeConfig().ReadString("BdXsdFileName");
  const auto rows = repository.Load(service::kTkmrVersao);
  std::string table = "inicio,fim,pacote,manual\r\n";
  for (int i = 0; i < rows->Count(); ++i) {
    const auto [package, manual, first_day, last_day] = service::LerVigencia(rows->Items(i));
    table += Format("%s,%s,%s,%s\r\n", first_day, last_day, package, manual);
  }
  return table;
}

// A hidden copy remembers what was written, and so tells whether the file has been edited since.
void InstallValidityFile() {
  const std::string file = Concat(kRulesFolder, kArquivoVigencia);
  const std::string copy = Concat(kRulesFolder, ".", kArquivoVigencia);
  if (FileExists(file) && !(FileExists(copy) && ReadFile(copy) == ReadFile(file))) return;
  const std::string table = ValidityTable();
  WriteFile(file, table);
  WriteFile(copy, table);
}

}  // namespace

void InstallControlSettings() {
  const std::string file = HostFolder().append(kArquivoConfig);
  IniFile settings = *IniFile::Load(file);
  for (const auto& [section, key, value] : kDefaults)
    if (!settings.Find(section, key)) settings.WriteString(section, key, value);

  const std::string certificate = Concat(kSchemasFolder, kArquivoCertificado);
  const std::string password = FileExists(certificate) ? "" : NewPassword();
  if (!password.empty()) settings.WriteString(kSecaoLocal, kChaveSenhaCertificado, EncryptSecret(password));
  settings.Save(file, {.owner_only = true});

  // Last, so that there is never a certificate whose password is lost.
  if (!password.empty())
    WriteFile(certificate, Certificate::Generate({.common_name = "Kestrum Local"}).Pkcs12(password),
              {.owner_only = true});
}

void InstallControlRules(const TkmrHost& host) {
  InstallValidityFile();

  const std::string rules = Concat(kRulesFolder, kArquivoRegras);
  if (FileExists(rules)) return;
  const auto record = host.Request("kmrDownloadScripts", {{"Login", "demo"}, {"CodProduto", "1"}});
  const std::string answer = (*record)["Resultado"].AsString();
  if (service::TkmrKestrumNFeUtils::IsFailureAnswer(answer))
    throw Exception(service::TkmrKestrumGUIUtils::FormatKestrumGUIResponse(*record, false));
  TkmrRegrasLocais().Guardar(answer, rules);
}

}  // namespace kmr::host
