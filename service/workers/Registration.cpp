#include "service/workers/Registration.h"

#include "service/plugin/kmrKestrumNFeFactory.h"
#include "service/workers/Preparation.h"
#include "service/workers/audit/Arquivos.h"
#include "service/workers/audit/Auditoria.h"
#include "service/workers/audit/Envio.h"
#include "service/workers/audit/Resumo.h"
#include "service/workers/reporting/Armazenamento.h"
#include "service/workers/reporting/Tags.h"
#include "service/workers/reporting/Telemetria.h"
#include "service/workers/rules/Download.h"
#include "service/workers/rules/Expressao.h"
#include "service/workers/rules/Grupos.h"
#include "service/workers/rules/Produtos.h"
#include "service/workers/rules/Regras.h"
#include "service/workers/rules/Vinculos.h"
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

    Row<TkmrPesquisarTagsWorker>("WK_kmrPesquisarTags"),
    Row<TkmrConsumirHelperWorker>("WK_kmrConsumirHelper"),
    Row<TkmrGetTagsHelperWorker>("WK_kmrGetTagsHelper"),
    Row<TkmrSalvarXMLWorker>("WK_kmrSalvarXML"),
    Row<TkmrListarXMLWorker>("WK_kmrListarXML"),
    Row<TkmrArmazenarDadosTelemetriaWorker>("WK_kmrArmazenarDadosTelemetria"),

    Row<TkmrGerarScripts>("WK_kmrGerarScripts"),
    Row<TkmrCheckParamsInsercaoRegraWorker>("WK_kmrCheckParamsInsercaoRegra"),
    Row<TkmrVerificarDuplicidadeRegraWorker>("WK_kmrVerificarDuplicidadeRegra"),
    Row<TkmrVerificarDuplicidadeTagsWorker>("WK_kmrVerificarDuplicidadeTags"),
    Row<TkmrTraduzirExpressaoEmPascalScriptWorker>("WK_kmrTraduzirExpressaoEmPascalScript"),
    Row<TkmrSalvarRegraBDWorker>("WK_kmrSaveRegra"),
    Row<TkmrListarRegrasWorker>("WK_kmrListarRegras"),
    Row<TkmrDeletarRegraWorker>("WK_DeletarRegra"),

    Row<TkmrSalvarGrupoBDWorker>("WK_kmrSaveGrupo"),
    Row<TkmrDeletarGrupoBDWorker>("WK_kmrDeletarGrupo"),
    Row<TkmrEditarGrupoBDWorker>("WK_kmrEditarGrupo"),
    Row<TkmrListarGruposWorker>("WK_kmrListarGrupos"),

    Row<TkmrLoadMaxIdProdutoUsuarioWorker>("WK_kmrLoadMaxIdProdutoUsuario"),
    Row<TkmrSalvarProdutoUsuarioWorker>("WK_kmrInserirProdutoUsuario"),
    Row<TkmrListarProdutosUsuarioJSONWorker>("WK_ListarProdutosUsuario"),
    Row<TkmrDeletarProdutoUsuarioWorker>("WK_kmrDeletaProdutoUsuario"),
    Row<TkmrAtualizarProdutoUsuarioWorker>("WK_kmrAtualizarProdutoUsuario"),

    Row<TkmrConsutaAssociacaoProdutoGrupoRegra>("WK_kmrConsultaAssociacaoProdutoGrupoRegra"),
    Row<TkmrSalvarRegraGrupo>("WK_kmrSalvaRegraGrupo"),
    Row<TkmrSalvarGrupoProduto>("WK_kmrSalvaGrupoProduto"),
    Row<TkmrSalvarProdutoRegra>("WK_kmrSalvarProdutoRegra"),
    Row<TkmrUpdateRegra>("WK_kmrUpdateRegra"),
    Row<TkmrDeletaRelacionamentoProdutoGrupoRegra>("WK_kmrDeletaRelacionamentoProdutoGrupoRegra"),

    Row<TkmrSalvarArquivoBinarioWorker>("WK_kmrSalvarArquivoBinario"),
    Row<TkmrDescompactarArquivoWorker>("WK_kmrDescompactarArquivo"),
    Row<TkmrDeletarArquivoBinarioWorker>("WK_kmrDeletarArquivoBinario"),
    Row<TkmrAuditarArquivosWorker>("WK_kmrAuditarArquivos"),
    Row<TkmrMontarResultadoAuditoriaWorker>("WK_kmrMontarResultadoAuditoria"),
    Row<TkmrEnviarAuditoriaViaEmail>("WK_kmrEnviarAuditoriaViaEmail"),
    Row<TkmrEnviarBoletoViaEmailWorker>("WK_kmrEnviarBoletoviaEmail"),
};

}  // namespace

void RegisterWorkers() {
  for (const auto& [name, create] : kWorkers) KestrumNFePluginFactory().RegisterComponent(name, create);
}

}  // namespace kmr::service
