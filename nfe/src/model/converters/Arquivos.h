#pragma once

// The files that the converters read.

#include <string>
#include <string_view>

namespace kmr::nfe {

// The text of the file named `valor` when there is one, else `valor` itself.
std::string TextoOuArquivo(std::string_view valor);

// The full path of `nome` in the folder "Conversor\" of the templates.
std::string CaminhoNoConversor(std::string_view diretorio_templates, std::string_view nome);

// The same, but throws EkmrTemplateNotFoundException when the file is missing.
std::string TemplateDoConversor(std::string_view diretorio_templates, std::string_view nome,
                                std::string_view diretorio_log_erro);

}  // namespace kmr::nfe
