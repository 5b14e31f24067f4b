#include "nfe/src/common/utils/Pastas.h"

#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/kmrNFeTemplates.h"
#include "nfe/src/component/kmrCustomNFe.h"
#include "platform/runtime/Paths.h"

namespace kmr::nfe {

using namespace platform;
using vornalt::TkmrVornaltUtils;

std::string TkmrCustomNFe::CriarPasta(std::string_view pasta, std::string_view padrao) {
  std::string caminho = WithTrailingSeparator(ResolverCaminho(pasta.empty() ? padrao : pasta));
  ForceDirectories(caminho);
  return caminho;
}

bool TkmrCustomNFe::GarantirPasta(std::string_view pasta) {
  try {
    if (DirectoryExists(ExtractFilePath(WithoutTrailingSeparator(pasta)))) ForceDirectories(pasta);
  } catch (const EInOutError&) {
    return false;
  }
  return DirectoryExists(pasta);
}

std::string TkmrCustomNFe::DiretorioLog() {
  diretorio_log_ = WithTrailingSeparator(diretorio_log_.empty() ? GetDiretorioAtual() + "Log" : diretorio_log_);
  return ResolverCaminho(diretorio_log_);
}

std::string TkmrCustomNFe::DiretorioLogErro() {
  if (!DirectoryExists(diretorio_log_erro_)) diretorio_log_erro_ = GetDiretorioAtual() + "LogErro/";
  return diretorio_log_erro_;
}

void TkmrCustomNFe::SetDiretorioLogErro(std::string_view pasta) {
  try {
    diretorio_log_erro_ = CriarPasta(pasta, "LogErro");
  } catch (const EInOutError&) {
    diretorio_log_erro_.clear();
  }
}

std::string TkmrCustomNFe::DiretorioTemporario() {
  SetDiretorioTemporario({});
  return diretorio_temporario_;
}

void TkmrCustomNFe::SetDiretorioTemporario(std::string_view pasta) {
  diretorio_temporario_ = CriarPasta(pasta.empty() ? diretorio_temporario_ : pasta,
                                     TkmrVornaltUtils::GetSpecialDirectories(TkmrVornaltUtils::kTemporaryFolder));
}

std::string TkmrCustomNFe::DiretorioTemplates() { return PastaDaVersao(diretorio_templates_, "Templates\\"); }

std::string TkmrCustomNFe::DiretorioEsquemas() { return PastaDaVersao(diretorio_esquemas_, "Esquemas\\"); }

std::string TkmrCustomNFe::PastaDaVersao(std::string& pasta, std::string_view padrao) {
  if (pasta.empty()) pasta = padrao;
  return AjustarDiretorioVersao(ExtractFilePath(ResolverCaminho(pasta)), versao_manual_);
}

std::string TkmrCustomNFe::AjustarDiretorioVersao(std::string diretorio, TVersaoManual versao) {
  RemoverPastaVersaoManual(diretorio);
  switch (versao) {
    case TVersaoManual::vm202a:
    case TVersaoManual::vm30: return JoinPath(diretorio, "vm30/");
    case TVersaoManual::vm40: return JoinPath(diretorio, "vm40/");
    case TVersaoManual::vm50: return JoinPath(diretorio, "vm50/");
    case TVersaoManual::vm50a: return JoinPath(diretorio, "vm50a/");
    case TVersaoManual::vm60: return JoinPath(diretorio, "vm60/");
  }
  throw EkmrNFeVersaoManualException("Não foi possível completar o processo. A versão do manual não é válida.",
                                     DiretorioLogErro());
}

std::string TkmrCustomNFe::GetDiretorioTemplatesUF() { return DiretorioTemplates() + uf_ + "/"; }

std::string TkmrCustomNFe::LoadTemplate(std::string_view nome) {
  if (versao_manual_ >= TVersaoManual::vm50a) {
    return TkmrNFeTemplates::LoadTemplate(versao_manual_, uf_, nome, &nfe_data_);
  }
  return LerArquivoDeTemplate(JoinPath(ResolverCaminho(GetDiretorioTemplatesUF()), nome), DiretorioLogErro());
}

}  // namespace kmr::nfe
