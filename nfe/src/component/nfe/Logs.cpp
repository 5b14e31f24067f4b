/*
 * Lists the log files and folders that match a filter, and reads one log back as text. Both
 * methods first settle where the logs are, then work on full paths, so an entry from the list can
 * be handed to the reader.
 */
#include "nfe/src/common/utils/Pastas.h"
#include "nfe/src/component/kmrNFe.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;

namespace {

// In the order of TLogFilter.
constexpr std::string_view kMascaras[] = {
    "*.xml",         "*-nfe.xml",     "*-env-lot.xml", "*-rec.xml",     "*-ped-rec.xml",
    "*-pro-rec.xml", "*-den.xml",     "*-ped-can.xml", "*-can.xml",     "*-ped-inu.xml",
    "*-inu.xml",     "*-ped-sit.xml", "*-sit.xml",     "*-ped-sta.xml", "*-sta.xml",
};
// Ties the table to the enum: a filter added before lfCustom without its mask stops the build.
static_assert(std::size(kMascaras) == static_cast<std::size_t>(TLogFilter::lfCustom));

// For lfCustom, trecho is the whole mask. Otherwise it narrows the filter's mask: "123" with
// "*-nfe.xml" gives "*123*-nfe.xml", and a blank one leaves "*-nfe.xml".
std::string Mascara(TLogFilter filtro, std::string_view trecho) {
  if (filtro == TLogFilter::lfCustom) return std::string(trecho);
  const auto indice = static_cast<std::size_t>(filtro);
  // A filter value beyond the table falls back to "*.xml".
  const std::string_view mascara = kMascaras[indice < std::size(kMascaras) ? indice : 0];
  return TrimView(trecho).empty() ? std::string(mascara) : Concat("*", trecho, mascara);
}

}  // namespace

void TkmrNFe::ListarLogs(StringList* lista, TLogFilter filter, Texto custom_filter) {
  if (lista == nullptr) throw EkmrNFeCheckParams("Parâmetro aList não foi instanciado (nil).", DiretorioLogErro());
  const std::string pasta = CriarDiretorioLog<EkmrNFeLogException>();
  const std::string mascara = Mascara(filter, custom_filter);
  // Cleared only once the folder and mask are known, so an error up to here leaves the caller's
  // list intact.
  lista->Clear();
  // No separator is added, so pasta must already end in one.
  for (const std::string& nome : ListFiles(pasta, mascara)) lista->Add(pasta + nome);
  for (const std::string& nome : ListFolders(pasta)) {
    if (MatchesMask(nome, mascara)) lista->Add(pasta + nome);
  }
}

std::string TkmrNFe::LerLog(Texto path_arquivo_log) {
  RefreshNFeData();
  const std::string arquivo = ResolverCaminho(path_arquivo_log);
  if (!FileExists(arquivo))
    throw EkmrNFeCheckParams(Fmt("Arquivo de log %s não encontrado.", arquivo), DiretorioLogErro());
  return ReadTextFile(arquivo);
}

}  // namespace kmr::nfe
