#include "service/workers/rules/Vinculos.h"

#include "service/workers/rules/Dono.h"
#include "service/workers/rules/Pesquisa.h"
#include "service/workers/rules/Resposta.h"

namespace kmr::service {

using namespace platform;

namespace {

// One end of a link.
struct TPonta {
  std::string_view elemento;  // of the request
  std::string_view coluna;    // of the link
  const TPosse& posse;
};

constexpr TPonta kRegra = {"handleRegra", "handle_tkmrregra", kPosseDaRegra};
constexpr TPonta kGrupo = {"handleGrupo", "handle_tkmrgrupo", kPosseDoGrupo};
constexpr TPonta kProduto = {"handleProduto", "handle_tkmrproduto", kPosseDoProduto};

// The first list decides how many links there are.
void SalvarVinculos(const TkmrKestrumNFeRepositorio& repositorio, const TqbProduct& record, const TTipoDeRegistro& tipo,
                    const TPonta& primeira, const TPonta& segunda) {
  const std::string usuario = HandleDoLogin(repositorio, record);
  const auto ler = [&](const TPonta& ponta) {
    return StringList(ReplaceAll(record[ponta.elemento].AsString(), ",", kCrLf));
  };
  const auto ligar = [&](TqbProduct& vinculo, const TPonta& ponta, std::string_view handle) {
    ExigirDono(repositorio, ponta.posse, handle, usuario);
    vinculo[ponta.coluna].SetAsString(handle);
  };
  const StringList primeiros = ler(primeira);
  const StringList segundos = ler(segunda);
  // A request that links nothing has gone wrong on its way, and an answer of success would hide that.
  for (const auto& [ponta, lista] : {std::pair{&primeira, &primeiros}, {&segunda, &segundos}}) {
    if (lista->Count() == 0) {
      throw EkmrCheckParamsException(Fmt("A lista %s não pode ser vazia.", ponta->elemento));
    }
  }
  const auto vinculos = repositorio.CreateProductList(tipo);
  for (int indice = 0; indice < primeiros.Count(); ++indice) {
    TqbProduct& vinculo = vinculos->Items(vinculos->AddProduct());
    ligar(vinculo, primeira, primeiros[indice]);
    ligar(vinculo, segunda, segundos[indice]);
  }
  repositorio.SaveList(tipo, *vinculos);
}

void DesvincularRegra(const TkmrKestrumNFeRepositorio& repositorio, const TTipoDeRegistro& tipo, std::string_view regra,
                      const TPonta& outra, std::string_view handles) {
  const TFiltro filtro = TFiltro().Handle(kRegra.coluna, regra).Handles(outra.coluna, handles);
  const auto vinculos = Pesquisar(repositorio, tipo, {.filtro = filtro, .campos = "*"});
  if (vinculos->Count() > 0) repositorio.Delete(*vinculos);
}

}  // namespace

void TkmrConsutaAssociacaoProdutoGrupoRegra::ExecuteWorker(TqbProduct& record) {
  const auto linhas = Pesquisar(GetRepositorio(), kTkmrVWConsultaProdutoGrupoRegra,
                                {.filtro = TFiltro().Condicao(record["where"].AsString()), .campos = "*"});
  if (linhas->Count() == 0) return;
  Json regra = Json::Array();
  regra.Add(ListarEmJson(*linhas, {{"handleregra"}, {"nomeregra"}})[0]);

  Json partes = Json::Array();
  partes.Add(Objeto("Regra", std::move(regra)));
  partes.Add(Objeto("grupos", ListarEmJson(*linhas, {{"handlegrupo"}, {"nomegrupo"}}, TSemHandle::kOmitir)));
  partes.Add(Objeto("produtos", ListarEmJson(*linhas, {{"handleproduto"}, {"descricao"}}, TSemHandle::kOmitir)));
  ResponderJson(record, "AssociacaoProdutoGrupoRegra", std::move(partes));
}

void TkmrSalvarRegraGrupo::ExecuteWorker(TqbProduct& record) {
  SalvarVinculos(GetRepositorio(), record, kTkmrRegraGrupo, kRegra, kGrupo);
  ResponderSucesso(record, "Regra e Grupo vinculados com sucesso.");
}

void TkmrSalvarGrupoProduto::ExecuteWorker(TqbProduct& record) {
  SalvarVinculos(GetRepositorio(), record, kTkmrGrupoProduto, kProduto, kGrupo);
  ResponderSucesso(record, "Grupo e produto vinculados com sucesso.");
}

void TkmrSalvarProdutoRegra::ExecuteWorker(TqbProduct& record) {
  SalvarVinculos(GetRepositorio(), record, kTkmrRegraProduto, kProduto, kRegra);
  ResponderSucesso(record, "Regra e produto vinculados com sucesso.");
}

void TkmrUpdateRegra::ExecuteWorker(TqbProduct& record) {
  const TkmrKestrumNFeRepositorio& repositorio = GetRepositorio();
  const std::string usuario = HandleDoLogin(repositorio, record);
  const std::string handle = record["handleRegra"].AsString();
  const auto regras = Pesquisar(repositorio, kTkmrRegra, {.filtro = TFiltro().Handle("handle", handle), .campos = "*"});
  if (regras->Count() == 0) throw EkmrKestrumNFeLoadTkmrRegraBDException(kPosseDaRegra.inexistente);
  ExigirDono(repositorio, kPosseDaRegra, handle, usuario);
  TqbProduct& regra = regras->Items(0);
  regra["tags"].SetAsString(record["tags"].AsString());
  repositorio.SaveTkmrRegra(regra, true);
  ResponderSucesso(record, "Regra atualizada com sucesso.");
}

void TkmrDeletaRelacionamentoProdutoGrupoRegra::CheckParams(TqbProduct& record) {
  using EParametro = EkmrKestrumNFeTkmrDeletaRelacionamentoProdutoGrupoRegraBDCheckParamsException;
  ExigirElemento<EParametro>(record, "Login", kUsuarioVazio);
  ExigirElemento<EParametro>(record, "handlesregras", "O identificar da regra não pode ser vazio.");
}

void TkmrDeletaRelacionamentoProdutoGrupoRegra::ExecuteWorker(TqbProduct& record) {
  const std::string regra = record["handlesregras"].AsString();
  const std::string grupos = record["handlesgrupos"].AsString();
  const std::string produtos = record["handlesprodutos"].AsString();
  ExigirDonoDoLogin(GetRepositorio(), kPosseDaRegra, regra, record);
  if (!grupos.empty()) {
    DesvincularRegra(GetRepositorio(), kTkmrRegraGrupo, regra, kGrupo, grupos);
  } else if (!produtos.empty()) {
    DesvincularRegra(GetRepositorio(), kTkmrRegraProduto, regra, kProduto, produtos);
  }
  ResponderSucesso(record, "Associações deletadas com sucesso.");
}

}  // namespace kmr::service
