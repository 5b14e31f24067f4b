#include "service/workers/Registration.h"

#include "service/plugin/kmrKestrumNFeFactory.h"
#include "service/workers/Preparation.h"
#include "service/workers/validation/ConsultasDoUsuario.h"
#include "service/workers/validation/Entrada.h"
#include "service/workers/validation/ScriptPersonalizado.h"
#include "service/workers/validation/Validacao.h"

namespace kmr::service {
namespace {

struct TWorkerClass {
  std::string_view name;
  TqbComponentClass create;
};

template <class Worker>
constexpr TWorkerClass Row(std::string_view name) {
  return {name, TqbComponent::Create<Worker>};
}

constexpr TWorkerClass kWorkers[] = {
    Row<TkmrSetupKestrumWorkers>("WK_kmrSetupWorkers"),
    Row<TkmrKestrumNFeLoadConfigWorker>("WK_kmrKestrumLoadConfig"),

    Row<TkmrKestrumNFeWorker>("WK_kmrValidarRegras"),
    Row<TkmrKestrumNFeLoteWorker>("WK_kmrValidarLote"),
    Row<TkmrIdentificaFormatoDeEntradaWorker>("WK_kmrIdentificaFormatoDeEntrada"),
    Row<TkmrPesquisarRegrasProdutoWorker>("WK_kmrPesquisarRegrasProduto"),
    Row<TkmrListarFuncoesUsuarioWorker>("WK_kmrListarFuncoesUsuario"),
    Row<TkmrMontarScriptPersonalizadoWorker>("WK_kmrMontarScriptPersonalizado"),
    Row<TkmrDeletarScriptPersonalizadoWorker>("WK_kmrDeletarScriptPersonalizado"),
    Row<TkmrCriarJSONFuncoesUsuarioWorker>("WK_kmrCriarJSONFuncoesUsuario"),
    Row<TkmrKestrumLoadProdutoWorker>("WK_kmrKestrumLoadProduto"),
    Row<TkmrKestrumLoadHandleUsuarioWorker>("WK_kmrLoadHandleUsuario"),
};

}  // namespace

void RegisterWorkers() {
  for (const auto& [name, create] : kWorkers) KestrumNFePluginFactory().RegisterComponent(name, create);
}

}  // namespace kmr::service
