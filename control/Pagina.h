#pragma once

// The data of the report page, in its two languages. No text of an answer can end up as markup or as script.

#include <string>
#include <string_view>

namespace kmr::control {

// The JSON answer with the member "ExibeRegras" added, escaped to stand between single quotes in a script element.
std::string BuildJavaScriptResult(std::string_view resposta, bool exibir_regras);

// The page's body. Throws EkmrKestrumClientTransformarEmHTMLException for an answer that is not a JSON object.
std::string BuildHtmlResult(std::string_view resposta, bool exibir_regras);

// What the help site is searched for: "RejeicaoNFe225" or "Alerta17". Empty for a message without a code.
std::string GetMessageCode(std::string_view mensagem);

}  // namespace kmr::control
