#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/utils/Pastas.h"
#include "nfe/src/component/kmrCustomNFe.h"

namespace kmr::nfe {

void TkmrCustomNFe::RegistrarFalha(std::string_view mensagem) {
  // An exception logs itself as it is constructed.
  [[maybe_unused]] const EkmrNFeException falha(mensagem, DiretorioLogErro());
}

std::string TkmrCustomNFe::SaveLog(std::string_view conteudo, std::string_view kind, std::string_view id,
                                   std::string_view file_name) {
  std::string nome = file_name.empty() ? vornalt::TkmrVornaltUtils::GetLogFileName(kind, id) : std::string(file_name);
  if (SalvarLogsEmDisco) {
    const std::string arquivo = CriarDiretorioLog<EkmrLogException>() + nome;
    SalvarLinhas(arquivo, conteudo);
    if (OnLog) OnLog(kind, id, arquivo);
  }
  if (OnLogContent) OnLogContent(kind, id, nome, conteudo);
  return nome;
}

}  // namespace kmr::nfe
