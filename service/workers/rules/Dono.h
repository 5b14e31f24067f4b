#pragma once

// Whose a rule, a group or a product is. Someone else's record is answered like one that does not exist.

#include <string>
#include <string_view>

#include "service/repository/kmrKestrumNFeRepositorio.h"

namespace kmr::service {

// Throws unless there is a user of that handle or, when `login` is no number, of that name.
void VerificarUsuario(const TkmrKestrumNFeRepositorio& repositorio, std::string_view login);

// Where the owner of a kind of record is found.
struct TPosse {
  const TTipoDeRegistro& tipo;  // has the column "handleusuario"
  std::string_view coluna_do_handle;
  std::string_view inexistente;
};

inline constexpr TPosse kPosseDaRegra = {kTkmrRegra, "handle", "Esta regra não existe"};
inline constexpr TPosse kPosseDoGrupo = {kTkmrGrupo, "handle", "Este grupo não existe"};
inline constexpr TPosse kPosseDoProduto = {kTkmrVWConsultaHandleProduto, "handleproduto", "Este produto não existe"};

// Throws the load class of the record type unless the record belongs to the user of that handle.
void ExigirDono(const TkmrKestrumNFeRepositorio& repositorio, const TPosse& posse, std::string_view handle,
                std::string_view handle_usuario);

// The handle of the user whom the request's "Login" names. Throws EkmrKestrumNFeGrupoBDCheckParamsException when it is
// blank, and EkmrKestrumNFeLoadHandleUsuarioBDException when no user has that login.
std::string HandleDoLogin(const TkmrKestrumNFeRepositorio& repositorio, const TqbProduct& record);

// ExigirDono for that user.
void ExigirDonoDoLogin(const TkmrKestrumNFeRepositorio& repositorio, const TPosse& posse, std::string_view handle,
                       const TqbProduct& record);

}  // namespace kmr::service
