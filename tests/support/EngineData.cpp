/*
 * Finds the schema packages, lays them out in a host folder and points an engine at them.
 * Validation then passes the note together with settings text that names the package, schema file
 * and rate table for its layout.
 */
#include "tests/support/EngineData.h"

#include <algorithm>

#include "platform/runtime/Files.h"
#include "platform/runtime/Text.h"

namespace kmr::test {

using platform::Concat;
using platform::DirectoryExists;

std::string SchemaPackage(std::string_view package) {
  // Order matters: the first folder that exists wins, so the corpus comes before either installed
  // copy.
  const std::string folders[] = {CorpusPath(Concat("schemas/", package)),
                                 SourcePath(Concat("runtime/Esquemas/vm60/PLS/", package)),
                                 SourcePath(Concat("runtime/Esquemas/vm50a/PLS/", package))};
  for (const std::string& folder : folders)
    if (DirectoryExists(folder)) return folder;
  // Without the published material, the newest package that set-up installed stands in; it also holds layout 3.10.
  std::vector<std::string> installed = platform::ListFolders(SourcePath("runtime/Esquemas/vm60/PLS"));
  std::erase_if(installed, [](const std::string& name) { return !name.starts_with("pl_"); });
  // The names are compared as text, which works because the numbers are padded: "pl_010c" comes
  // after "pl_009".
  if (!installed.empty()) return SourcePath(Concat("runtime/Esquemas/vm60/PLS/", std::ranges::max(installed)));
  throw platform::Exception(Concat("the schema package ", package, " is missing: run scripts/setup"));
}

void InstallEngineData(const HostFolder& host) {
  // The folders come first, since the links are made inside Esquemas.
  host.Install("Scripts");
  host.Install("Esquemas");
  host.Link("Esquemas/vm60/PLS/pl_010c", SchemaPackage("pl_010c"));
  host.Link("Esquemas/vm50a/PLS/pl_008i2", SchemaPackage("pl_008i2"));
}

InstalledEngine::InstalledEngine() : engine(engine::CoKestrum::Create()) {
  InstallEngineData(host);
  engine->SetPathXsd(host.Path("Esquemas/"));
  engine->SetMappingXsdFileName(host.Path("Esquemas/vm60\\MappingKestrum.txt"));
  engine->SetPathScript(host.Path("Scripts"));
}

std::string InstalledEngine::Settings(std::string_view layout) const {
  // Only "3.10" picks pl_008i2 under vm50a; any other layout gets pl_010c under vm60, with the
  // layout itself in the schema's file name.
  const bool old = layout == "3.10";
  return platform::Format("Versao=%s\r\nVersaoManual=%s\r\nXsdFile=\\nfe_v%s.xsd\r\nTabelaAliquotaPorEstado=%s\r\n",
                          old ? "pl_008i2" : "pl_010c", old ? "vm50a" : "vm60", layout,
                          host.Path("Scripts/Aliquota ICMS por Estado.ini"));
}

std::string InstalledEngine::Validate(std::string_view input, std::string_view layout) const {
  return engine->Executar("LoadXML", "ExecutaRegras", input, Settings(layout));
}

}  // namespace kmr::test
