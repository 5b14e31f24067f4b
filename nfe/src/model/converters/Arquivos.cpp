/*
 * Tells inline text from a file on disk for the converters, and builds the paths of their
 * templates. TemplateDoConversor takes its path from CaminhoNoConversor and adds the check that
 * the file exists.
 */
#include "nfe/src/model/converters/Arquivos.h"

#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/kmrNFeException.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;
using vornalt::TkmrVornaltUtils;

std::string TextoOuArquivo(std::string_view valor) {
  return FileExists(valor) ? TkmrVornaltUtils::LoadFromFile(valor) : std::string(valor);
}

std::string CaminhoNoConversor(std::string_view diretorio_templates, std::string_view nome) {
  // No separator is put between the folder and "Conversor\", so `diretorio_templates` must already
  // end in one: "C:\T" would give "C:\TConversor\".
  return TkmrVornaltUtils::ExpandPath(Concat(diretorio_templates, "Conversor\\", nome));
}

std::string TemplateDoConversor(std::string_view diretorio_templates, std::string_view nome,
                                std::string_view diretorio_log_erro) {
  std::string caminho = CaminhoNoConversor(diretorio_templates, nome);
  if (!FileExists(caminho)) {
    throw EkmrTemplateNotFoundException(Fmt("Arquivo de template do conversor não encontrado: %s", caminho),
                                        diretorio_log_erro);
  }
  return caminho;
}

}  // namespace kmr::nfe
