#pragma once

// The checks of a request, and the answers, that the workers of the rules database share.

#include <string_view>
#include <vector>

#include "infra/kmrBasicTypes.h"
#include "platform/runtime/Json.h"

namespace kmr::service {

inline constexpr std::string_view kUsuarioVazio = "Identificador do usuário não pode ser vazio.";

// Throws an E with the message when the element is blank.
template <class E>
void ExigirElemento(const TqbProduct& record, std::string_view elemento, std::string_view mensagem) {
  if (record[elemento].IsEmpty()) throw E(mensagem);
}

// "Resultado" becomes the status object of a success.
void ResponderSucesso(TqbProduct& record, std::string_view mensagem);

// {"<nome>":<valor>}
platform::Json Objeto(std::string_view nome, platform::Json valor);

// "Resultado" becomes that object.
void ResponderJson(TqbProduct& record, std::string_view nome, platform::Json valor);

// A JSON string of the text, without line breaks and with blanks for tabs.
platform::Json TextoEmUmaLinha(std::string_view texto);

struct TMembro {
  std::string_view nome;
  platform::Json (*valor)(std::string_view texto) = TextoEmUmaLinha;
  std::string_view elemento = nome;
};

enum class TSemHandle { kListar, kOmitir };

// An array with an object for each record. The first member is the record's handle: a view repeats a record for each
// of its links, and the array does not.
platform::Json ListarEmJson(const TqbProductList& registros, const std::vector<TMembro>& membros,
                            TSemHandle sem_handle = TSemHandle::kListar);

}  // namespace kmr::service
