/*
 * Readies a record for the workers that follow, giving it a repository object and the plug-in's
 * settings as elements. The settings are read in the order of kCopiedSettings and written back by
 * the same positions. VersaoManual and VersaoEsquema must be in the record by then, since they
 * choose the folder of the schemas that replaces the configured PathXsd.
 */
#include "service/workers/Preparation.h"

#include <algorithm>

#include "nfe/src/common/utils/Pastas.h"
#include "platform/runtime/Paths.h"
#include "service/plugin/kmrKestrumNFeConfig.h"
#include "service/repository/kmrKestrumNFeRepositorio.h"
#include "service/utils/PreparoDaAuditoria.h"

namespace kmr::service {

using namespace platform;

namespace {

// `element` is the name in the record and `key` the one in the configuration. They are the same
// unless a second name is given, as for MensagemEmail.
struct TCopiedSetting {
  std::string_view element;
  std::string_view key = element;
};

// All are required, and the first that is missing is reported.
constexpr TCopiedSetting kCopiedSettings[] = {
    {"PathXsd"},
    {"PathScript"},
    {"MappingFileName"},
    {"BdXsdFileName"},
    {"TemplatePascalScript"},
    {"TemplatePascalScriptDownload"},
    {"UrlHelper"},
    {"utilizarHelper"},
    {"QuantidadeExibicoes"},
    {"AssuntoEmail"},
    {"MensagemEmail", "CaminhoHTMLMensagemEmail"},
    {"SalvarXML"},
    {"TabelaAliquotaPorEstado"},
    {"NomeCertificado"},
};

// The caller may fill these elements, and they go into paths and into the lines of the engine's settings.
std::string_view FolderName(std::string_view name, std::string_view element) {
  // ".." holds no separator and would still lead out of the folder, so it is tested by itself.
  if (HasPathSeparator(name) || name == ".." || std::ranges::any_of(name, IsBlank)) {
    throw EkmrKestrumNFeConfigException(Fmt("Campo %s inválido: não pode conter separadores", element));
  }
  return name;
}

}  // namespace

std::string PastaDoPacoteDeEsquemas(std::string_view esquemas, std::string_view manual, std::string_view pacote) {
  // Nothing is put between the schemas folder and the manual, so the resolved folder must already
  // end with a separator.
  return nfe::ResolverCaminho(Concat(nfe::ResolverCaminho(esquemas), FolderName(manual, "VersaoManual"), "\\PLS\\",
                                     FolderName(pacote, "VersaoEsquema")));
}

void TkmrSetupKestrumWorkers::ExecuteWorker(TqbProduct& record) {
  // A repository that is already there is kept, so running this again changes nothing.
  if (record.Has("Repositorio")) return;
  auto repositorio = std::make_unique<TkmrKestrumNFeRepositorio>();
  // Done before the element is created, so that a failure here leaves the record without a
  // repository and a later run tries again.
  repositorio->XSDFileName = Configuracao(record, "BdXsdFileName");
  record.CreateElement("PT_Object", "Repositorio").SetAsObject(std::move(repositorio));
}

namespace {

// The values of kCopiedSettings, in order, the folder of the schemas being that of the record's package.
std::vector<std::string> LerConfiguracao(const TqbProduct& record) {
  const TbzKestrumNFeConfig& config = GetKestrumNFeConfig();
  // Loaded once, so that all the values come from the same reading of the configuration.
  const auto file = config.LoadFile();
  std::vector<std::string> valores;
  for (const auto& [element, key] : kCopiedSettings) valores.push_back(config.StringIn(*file, key));
  for (std::size_t k = 0; k < valores.size(); ++k) {
    if (valores[k].empty()) {
      // Names the record's element rather than the configuration key, so a missing
      // CaminhoHTMLMensagemEmail is reported as MensagemEmail.
      throw EkmrKestrumNFeConfigException(
          Fmt("Campo %s não informado nas configurações do plugin", kCopiedSettings[k].element));
    }
  }
  // PathXsd must stay first in kCopiedSettings for this to hit the right value. It runs after the
  // check, because a missing path would no longer be empty once the folders were appended.
  valores.front() =
      PastaDoPacoteDeEsquemas(valores.front(), record["VersaoManual"].AsString(), record["VersaoEsquema"].AsString());
  return valores;
}

}  // namespace

void TkmrKestrumNFeLoadConfigWorker::ExecuteWorker(TqbProduct& record) {
  LogStep("Iniciando configuração do Servidor Kestrum NFe");
  // The key holds both record values that LerConfiguracao reads; if it comes to read another, that
  // must join the key. The line break between them keeps "a" and "bc" apart from "ab" and "c".
  const std::vector<std::string> valores = Lembrado(
      record, Concat("configuracao\n", record["VersaoManual"].AsString(), "\n", record["VersaoEsquema"].AsString()),
      [&] { return LerConfiguracao(record); });
  // Reached only when every value was found, so a failed reading leaves these elements as they
  // were.
  for (std::size_t k = 0; k < valores.size(); ++k) record[kCopiedSettings[k].element].SetAsString(valores[k]);
  LogStep("Finalizando configuração do Servidor Kestrum NFe com sucesso");
}

void TkmrKestrumNFeLoadConfigWorker::TranslateFailure(const std::exception& failure) const {
  LogStep("Não foi possível realizar a configuração do Servidor Kestrum NFe");
  TkmrGuardedWorker::TranslateFailure(failure);
}

}  // namespace kmr::service
