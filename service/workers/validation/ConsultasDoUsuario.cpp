#include "service/workers/validation/ConsultasDoUsuario.h"

#include "platform/runtime/Json.h"
#include "service/workers/rules/Dono.h"

namespace kmr::service {

using namespace platform;

void TkmrKestrumLoadHandleUsuarioWorker::CheckParams(TqbProduct& record) {
  if (record["Login"].IsEmpty()) {
    throw EkmrKestrumNFeGrupoBDCheckParamsException("Identificador do usuário não pode ser vazio.");
  }
}

void TkmrKestrumLoadHandleUsuarioWorker::ExecuteWorker(TqbProduct& record) {
  record["Login"].SetAsString(HandleDoLogin(GetRepositorio(), record));
}

void TkmrKestrumLoadProdutoWorker::ExecuteWorker(TqbProduct& record) {
  const std::string produto = record["CodProduto"].AsString();
  if (produto.empty()) return;
  const std::string login = record["Login"].AsString();
  VerificarUsuario(GetRepositorio(), login);

  const std::string filtro = Format("(usuario=%s) AND (handleproduto=%s)", QuotedStr(login), QuotedStr(produto));
  LogDetail("Pesquisando produto com o usuário. SQL: " + filtro);
  const auto produtos = ReplaceFailure<EkmrKestrumNFeEncontrarProdutoBDException>(
      "Erro ao procurar produto do usuário.",
      [&] { return GetRepositorio().LoadTkmrVWConsultaHandleProduto({.campos = "handleproduto", .where = filtro}); });
  if (produtos->Count() == 0) throw EkmrKestrumNFeEncontrarProdutoBDException("Esse produto não existe.");
  record["CodProduto"].SetAsString(produtos->Items(0)["handleproduto"].AsString());
  LogStep("Código do produto: " + record["CodProduto"].AsString());
}

void TkmrCriarJSONFuncoesUsuarioWorker::ExecuteWorker(TqbProduct& record) {
  const TConsulta consulta{
      .campos = "*",
      .where = Format("upper(traducao) like upper(%s)", QuotedStr("%" + record["NomeFuncao"].AsString() + "%")),
      .order = "traducao",
  };
  const auto funcoes = ReplaceFailure<EkmrKestrumNFeListarFuncoesUsuarioBDException>(
      "Erro ao pesquisar funções de usuário.", [&] { return GetRepositorio().LoadTkmrFuncoesUsuario(consulta); });
  Json lista = Json::Array();
  for (const TqbProduct* funcao : *funcoes) {
    lista.Add(Json::Object()
                  .Add("traducao", (*funcao)["traducao"].AsString())
                  .Add("chamada", (*funcao)["chamada"].AsString()));
  }
  record["Resultado"].SetAsString(Json::Object().Add("funcoes", std::move(lista)).Dump());
  LogStep("JSON contendo as funções de usuario foi criado.");
}

}  // namespace kmr::service
