#include "service/workers/rules/Produtos.h"

#include <chrono>
#include <thread>

#include "service/workers/rules/Dono.h"
#include "service/workers/rules/Pesquisa.h"
#include "service/workers/rules/Resposta.h"

namespace kmr::service {

using namespace platform;

namespace {

using EParametro = EkmrKestrumNFeGrupoBDCheckParamsException;

constexpr std::string_view kDescricaoVazia = "Descrição do produto não pode ser vazio.";

bool UsuarioTemProduto(const TkmrKestrumNFeRepositorio& repositorio, const TqbProduct& record, TFiltro filtro) {
  filtro.Handle("handleusuario", record["Login"].AsString());
  const TPesquisa pesquisa = {.filtro = filtro, .falha = "Erro ao verificar produtos do usuário"};
  return Pesquisar(repositorio, kTkmrVWConsultaHandleProduto, pesquisa)->Count() > 0;
}

// The highest number among the products of the user of that handle, or "0".
std::string MaiorNumero(const TkmrKestrumNFeRepositorio& repositorio, std::string_view usuario) {
  const TPesquisa pesquisa = {.filtro = TFiltro().Handle("handle_tkmrusuario", usuario),
                              .campos = "idprodutousuario",
                              .ordem = "idprodutousuario"};
  const auto numeros = ReplaceFailure<EkmrKestrumNFeLoadMaxIdProdutoUsuarioBDException>(
      "Erro ao procurar produto do usuário.",
      [&] { return Pesquisar(repositorio, kTkmrUsuario_TkmrProduto, pesquisa); });
  const int total = numeros->Count();
  return total == 0 ? "0" : numeros->Items(total - 1)["idprodutousuario"].AsString();
}

// Enough for every request of one user that a host runs at once.
constexpr int kTentativasDeNumerar = 50;

}  // namespace

void TkmrLoadMaxIdProdutoUsuarioWorker::ExecuteWorker(TqbProduct& record) {
  const std::string login = record["Login"].AsString();
  VerificarUsuario(GetRepositorio(), login);
  const std::string maior = MaiorNumero(GetRepositorio(), login);
  record["IdProdutoUsuario"].SetAsString(maior);
  LogStep("O maior idprodutousuario é " + maior);
}

void TkmrBaseCrudProdutoBDWorker::CheckParams(TqbProduct& record) {
  ExigirElemento<EParametro>(record, "Login", kUsuarioVazio);
}

platform::FileLock TkmrBaseCrudProdutoBDWorker::CheckDuplicidadeDescricao(const TqbProduct& record) const {
  platform::FileLock exclusivo = TkmrKestrumNFeRepositorio::Exclusivo(kTkmrProduto);
  const TFiltro filtro =
      TFiltro().TextoSemCaixa("descricao", record["DescricaoProduto"].AsString(), "DescricaoProduto");
  if (UsuarioTemProduto(GetRepositorio(), record, filtro)) {
    throw EkmrKestrumNFeDuplicidadeProdutoBDCheckParamsException(
        "Já existe um produto com a mesma descrição para este usuário.");
  }
  return exclusivo;
}

void TkmrBaseCrudProdutoBDWorker::CheckExisteProduto(const TqbProduct& record) const {
  if (!UsuarioTemProduto(GetRepositorio(), record,
                         TFiltro().Handle("handleproduto", record["CodProduto"].AsString()))) {
    throw EkmrKestrumNFeHandleInexistenteProdutoBDCheckParamsException(
        "Não existe um produto com o identificador informado.");
  }
}

std::string TkmrBaseCrudProdutoBDWorker::SalvarProduto(const TqbProduct& record, std::string_view handle) const {
  const auto produto = GetRepositorio().CreateProductTkmrProduto();
  (*produto)["handle"].SetAsString(handle);
  (*produto)["descricao"].SetAsString(record["DescricaoProduto"].AsString());
  GetRepositorio().SaveTkmrProduto(*produto, false);
  return (*produto)["handle"].AsString();
}

void TkmrSalvarProdutoUsuarioWorker::CheckParams(TqbProduct& record) {
  TkmrBaseCrudProdutoBDWorker::CheckParams(record);
  ExigirElemento<EParametro>(record, "DescricaoProduto", kDescricaoVazia);
}

// Another request of the user may take the same number at the same time. The database refuses the second, which then
// takes the next number after the one that the first stored.
void TkmrSalvarProdutoUsuarioWorker::ExecuteWorker(TqbProduct& record) {
  const TkmrKestrumNFeRepositorio& repositorio = GetRepositorio();
  const std::string usuario = record["Login"].AsString();
  const platform::FileLock exclusivo = CheckDuplicidadeDescricao(record);
  for (int tentativa = 1;; ++tentativa) {
    const int numero = record["IdProdutoUsuario"].AsInteger() + 1;
    const auto produto = repositorio.CreateProductTkmrProduto();
    (*produto)["descricao"].SetAsString(record["DescricaoProduto"].AsString());
    const auto vinculos = repositorio.CreateProductListTkmrUsuario_TkmrProduto();
    TqbProduct& vinculo = vinculos->Items(vinculos->AddProduct());
    vinculo["handle_tkmrusuario"].SetAsString(usuario);
    vinculo["idprodutousuario"].SetAsInteger(numero);
    try {
      repositorio.SaveComVinculos(kTkmrProduto, *produto, *vinculos, "handle_tkmrproduto");
      ResponderSucesso(record, std::to_string(numero));
      return;
    } catch (const EkmrKestrumNFeConflitoBDException&) {
      if (tentativa == kTentativasDeNumerar) throw;
    }
    // The rows that a load reads are kept until the change that stood in the way is counted, just after its commit.
    std::this_thread::sleep_for(std::chrono::milliseconds(tentativa));
    record["IdProdutoUsuario"].SetAsString(MaiorNumero(repositorio, usuario));
  }
}

void TkmrDeletarProdutoUsuarioWorker::ExecuteWorker(TqbProduct& record) {
  const std::string handle = record["CodProduto"].AsString();
  const auto produto =
      PesquisarUnico(GetRepositorio(), kTkmrProduto,
                     {.filtro = TFiltro().Handle("handle", handle), .falha = "Erro ao pesquisar produto do usuário"},
                     kPosseDoProduto.inexistente, "Existe mais de um produto com este código");
  GetRepositorio().Delete(*produto);
  ResponderSucesso(record, "Produto deletado com sucesso.");
  LogDetail(Format("O produto com código: %s foi deletado com sucesso. ", handle));
}

void TkmrListarProdutosUsuarioJSONWorker::ExecuteWorker(TqbProduct& record) {
  // An empty list would be said of a user who does not exist.
  HandleDoLogin(GetRepositorio(), record);
  const std::string login = record["Login"].AsString();
  const TFiltro filtro = TFiltro().Texto("usuario", login, "Login").Condicao(record["Filtro"].AsString());
  LogDetail(Format("Consultando os produtos do usuário %s. SQL%s", login, filtro.Sql()));
  const auto produtos = Pesquisar(GetRepositorio(), kTkmrVWConsultaHandleProduto,
                                  {.filtro = filtro,
                                   .campos = "handleproduto,idprodutousuario,descricao",
                                   .falha = "Erro ao pesquisar produtos do usuário"});
  LogDetail(Format("Encontrado %d produto(s).", produtos->Count()));
  ResponderJson(record, "produtos",
                ListarEmJson(*produtos, {{"id", Json::String, "handleproduto"}, {"descricao", Json::String}}));
}

void TkmrAtualizarProdutoUsuarioWorker::CheckParams(TqbProduct& record) {
  TkmrBaseCrudProdutoBDWorker::CheckParams(record);
  if (record["CodProduto"].AsString().empty()) {
    throw EkmrKestrumNFeAtualizarProdutoExceptionException("Código do produto não pode ser vazio.");
  }
  ExigirElemento<EParametro>(record, "DescricaoProduto", kDescricaoVazia);
}

void TkmrAtualizarProdutoUsuarioWorker::ExecuteWorker(TqbProduct& record) {
  const platform::FileLock exclusivo = CheckDuplicidadeDescricao(record);
  CheckExisteProduto(record);
  const std::string handle = SalvarProduto(record, record["CodProduto"].AsString());
  ResponderSucesso(record, "Produto atualizado com sucesso.");
  LogStep(Format("O produto com handle: %s foi atualizado com sucesso. ", handle));
}

}  // namespace kmr::service
