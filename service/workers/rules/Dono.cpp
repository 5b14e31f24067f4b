/*
 * Answers questions of existence and ownership by counting the rows of a filtered search. The
 * owner is part of the filter, so a missing record and one of another user both give zero rows and
 * take the same path to the same message. For requests that carry a login, HandleDoLogin first
 * turns it into the user's handle, which ExigirDono then compares.
 */
#include "service/workers/rules/Dono.h"

#include "platform/runtime/Text.h"
#include "service/kmrKestrumNFeException.h"
#include "service/utils/kmrKestrumNFeUtils.h"
#include "service/workers/rules/Pesquisa.h"
#include "service/workers/rules/Resposta.h"

namespace kmr::service {

void VerificarUsuario(const TkmrKestrumNFeRepositorio& repositorio, std::string_view login) {
  // "42" is searched as a handle and "ana" as a name, so a name made only of digits is not looked
  // up as a name.
  const TFiltro filtro = TkmrKestrumNFeUtils::IsInteger(login) ? TFiltro().Handle("handle", login)
                                                               : TFiltro().Texto("usuario", login, "Login");
  TkmrKestrumNFeUtils::Log(platform::Format("Pesquisando usuário. %s ", platform::Excerpt(filtro.Sql())), kLogDetails);
  if (Pesquisar(repositorio, kTkmrUsuario, {.filtro = filtro, .falha = "Erro ao verificar usuário"})->Count() == 0) {
    throw EkmrKestrumNFeUsuarioInexistenteBDException("Não existe um usuário com o Login informado.");
  }
}

void ExigirDono(const TkmrKestrumNFeRepositorio& repositorio, const TPosse& posse, std::string_view handle,
                std::string_view handle_usuario) {
  const TFiltro filtro = TFiltro().Handle(posse.coluna_do_handle, handle).Handle("handleusuario", handle_usuario);
  if (Pesquisar(repositorio, posse.tipo, {.filtro = filtro, .campos = "handleusuario"})->Count() == 0) {
    // This call has to throw, because a normal return tells the caller that the user owns the
    // record.
    posse.tipo.falha_do_load(posse.inexistente);
  }
}

std::string HandleDoLogin(const TkmrKestrumNFeRepositorio& repositorio, const TqbProduct& record) {
  ExigirElemento<EkmrKestrumNFeGrupoBDCheckParamsException>(record, "Login", kUsuarioVazio);
  const TPesquisa pesquisa = {.filtro = TFiltro().Texto("usuario", record["Login"].AsString(), "Login"),
                              .campos = "handle",
                              .falha = "Erro ao procurar handle do usuário."};
  const auto usuarios = Pesquisar(repositorio, kTkmrUsuario, pesquisa);
  if (usuarios->Count() == 0) throw EkmrKestrumNFeLoadHandleUsuarioBDException("Esse usuário não existe.");
  // Returned as a string of its own, since the rows are released on leaving.
  return usuarios->Items(0)["handle"].AsString();
}

void ExigirDonoDoLogin(const TkmrKestrumNFeRepositorio& repositorio, const TPosse& posse, std::string_view handle,
                       const TqbProduct& record) {
  ExigirDono(repositorio, posse, handle, HandleDoLogin(repositorio, record));
}

}  // namespace kmr::service
