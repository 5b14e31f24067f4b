#include "service/workers/rules/Grupos.h"

#include "service/workers/rules/Dono.h"
#include "service/workers/rules/Pesquisa.h"
#include "service/workers/rules/Resposta.h"

namespace kmr::service {
namespace {

using EParametro = EkmrKestrumNFeGrupoBDCheckParamsException;

constexpr std::string_view kGrupoVazio = "Identificador do grupo não pode ser vazio.";
constexpr std::string_view kFalhaDaPesquisa = "Erro ao pesquisar grupos do usuário";

TFiltro DoUsuario(const TqbProduct& record) { return TFiltro().Handle("handleusuario", record["Login"].AsString()); }
TFiltro GrupoPedido(const TqbProduct& record) {
  return DoUsuario(record).Handle("handle", record["HandleGrupo"].AsString());
}

}  // namespace

void TkmrBaseCrudGrupoBDWorker::CheckParams(TqbProduct& record) {
  ExigirElemento<EParametro>(record, "Login", kUsuarioVazio);
  ExigirElemento<EParametro>(record, "NomeGrupo", "Nome do grupo não pode ser vazio.");
}

platform::FileLock TkmrBaseCrudGrupoBDWorker::CheckDuplicidadeNome(const TqbProduct& record) const {
  platform::FileLock exclusivo = TkmrKestrumNFeRepositorio::Exclusivo(kTkmrGrupo);
  TFiltro filtro = DoUsuario(record).TextoSemCaixa("nome", record["NomeGrupo"].AsString(), "NomeGrupo");
  const std::string handle = record["HandleGrupo"].AsString();
  if (!handle.empty()) filtro.OutroHandle("handle", handle);
  if (Pesquisar(GetRepositorio(), kTkmrGrupo, {.filtro = filtro, .falha = kFalhaDaPesquisa})->Count() > 0) {
    throw EkmrKestrumNFeDuplicidadeGrupoBDCheckParamsException(
        "Já existe um grupo com o mesmo nome para este usuário.");
  }
  return exclusivo;
}

void TkmrBaseCrudGrupoBDWorker::CheckExisteGrupo(const TqbProduct& record) const {
  if (Pesquisar(GetRepositorio(), kTkmrGrupo, {.filtro = GrupoPedido(record), .falha = kFalhaDaPesquisa})->Count() ==
      0) {
    throw EkmrKestrumNFeHandleInexistenteGrupoBDCheckParamsException(
        "Não existe grupo com o identificador informado para esse usuário.");
  }
}

std::string TkmrBaseCrudGrupoBDWorker::SalvarGrupo(const TqbProduct& record, std::string_view handle) const {
  const auto grupo = GetRepositorio().CreateProductTkmrGrupo();
  (*grupo)["handle"].SetAsString(handle);
  (*grupo)["nome"].SetAsString(record["NomeGrupo"].AsString());
  (*grupo)["descricao"].SetAsString(record["DescricaoGrupo"].AsString());
  (*grupo)["handleusuario"].SetAsString(record["Login"].AsString());
  GetRepositorio().SaveTkmrGrupo(*grupo, false);
  return (*grupo)["handle"].AsString();
}

void TkmrSalvarGrupoBDWorker::ExecuteWorker(TqbProduct& record) {
  const platform::FileLock exclusivo = CheckDuplicidadeNome(record);
  ResponderSucesso(record, SalvarGrupo(record, ""));
}

void TkmrEditarGrupoBDWorker::CheckParams(TqbProduct& record) {
  TkmrBaseCrudGrupoBDWorker::CheckParams(record);
  ExigirElemento<EParametro>(record, "HandleGrupo", kGrupoVazio);
}

void TkmrEditarGrupoBDWorker::ExecuteWorker(TqbProduct& record) {
  CheckExisteGrupo(record);
  const platform::FileLock exclusivo = CheckDuplicidadeNome(record);
  SalvarGrupo(record, record["HandleGrupo"].AsString());
  ResponderSucesso(record, "Grupo alterado com sucesso.");
}

void TkmrDeletarGrupoBDWorker::CheckParams(TqbProduct& record) {
  ExigirElemento<EParametro>(record, "Login", kUsuarioVazio);
  ExigirElemento<EParametro>(record, "HandleGrupo", kGrupoVazio);
}

void TkmrDeletarGrupoBDWorker::ExecuteWorker(TqbProduct& record) {
  const auto grupo =
      PesquisarUnico(GetRepositorio(), kTkmrGrupo, {.filtro = GrupoPedido(record), .falha = "Erro ao pesquisar grupo"},
                     kPosseDoGrupo.inexistente, "Existe mais de um grupo com este código");
  GetRepositorio().Delete(*grupo);
  ResponderSucesso(record, "Grupo deletado com sucesso.");
}

void TkmrListarGruposWorker::CheckParams(TqbProduct& record) {
  ExigirElemento<EkmrKestrumNFeCheckParamsPesquisarRegraBDException>(
      record, "Login", "Para pesquisar os grupos deve-se informar o nome do usuário.");
}

void TkmrListarGruposWorker::ExecuteWorker(TqbProduct& record) {
  // Finding no group would be said of a user who does not exist.
  HandleDoLogin(GetRepositorio(), record);
  const TFiltro filtro =
      TFiltro().Texto("usuario", record["Login"].AsString(), "Login").Condicao(record["Filtro"].AsString());
  const auto grupos = Pesquisar(GetRepositorio(), kTkmrVWConsultaGrupoUsuario,
                                {.filtro = filtro, .campos = "*", .falha = "Erro ao listar grupos: %s"});
  if (grupos->Count() == 0) {
    throw EkmrKestrumNFeGrupoInexistenteBDCheckParamsException("Não existe grupo cadastrado para esse usuário.");
  }
  ResponderJson(record, "Grupos",
                ListarEmJson(*grupos, {{"handlegrupo"}, {"nomegrupo"}, {"descricaogrupo"}, {"usuario"}}));
}

}  // namespace kmr::service
