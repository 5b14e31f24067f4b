#include "service/workers/audit/PastaDeUpload.h"

#include "nfe/src/common/utils/Pastas.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"
#include "service/plugin/kmrKestrumNFeConfig.h"

namespace kmr::service {

using namespace platform;

std::string PastaDeUpload() {
  const std::string configurada = GetKestrumNFeConfig().ReadString("CaminhoDiretorioUpload");
  return WithTrailingSeparator(
      ResolvePath(nfe::ResolverCaminho(configurada.empty() ? "arquivosbinario" : configurada)));
}

std::string PastaDeExemplo() {
  return ResolvePath(nfe::ResolverCaminho(GetKestrumNFeConfig().ReadString("CaminhoDiretorioAuditoriaPadrao")));
}

bool EhPastaDeExemplo(std::string_view caminho) {
  const std::string exemplo = PastaDeExemplo();
  return !exemplo.empty() && IsInsideFolder(caminho, exemplo) && IsInsideFolder(exemplo, caminho);
}

bool TocaPastaDeExemplo(std::string_view caminho) {
  const std::string exemplo = PastaDeExemplo();
  return !exemplo.empty() && (IsInsideFolder(caminho, exemplo) || IsInsideFolder(exemplo, caminho));
}

void ExigirUpload(std::string_view caminho) {
  const std::string upload = PastaDeUpload();
  // The system would cut the path at a NUL.
  if (caminho.empty() || caminho.find('\0') != kNotFound || !IsInsideFolder(caminho, upload) ||
      IsInsideFolder(upload, caminho)) {
    throw Exception(Fmt("O caminho não está na pasta de arquivos enviados: %s", Excerpt(caminho, kLongestQuotedPath)));
  }
}

std::string PastaDoArquivo(std::string_view arquivo) {
  const std::string nome = ExtractFileName(arquivo);
  const std::size_t ponto = nome.find('.');
  if (ponto == kNotFound) return {};
  if (ponto == 0) throw Exception(Fmt("O nome do arquivo %s não pode começar por um ponto.", arquivo));
  std::string pasta = ExtractFilePath(arquivo) + nome.substr(0, ponto);
  ExigirUpload(arquivo);
  ExigirUpload(pasta);
  return pasta;
}

}  // namespace kmr::service
