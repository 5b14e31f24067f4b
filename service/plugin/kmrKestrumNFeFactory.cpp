#include "service/plugin/kmrKestrumNFeFactory.h"

#include <algorithm>

#include "infra/kmrException.h"

namespace kmr::service {

using namespace platform;

namespace {

constexpr std::string_view kFactoryName = "kmrKestrumNFePlugin";

struct TRecordVariant {
  std::string_view name;
  std::string_view elements;  // in order, separated by blanks
};

constexpr TRecordVariant kRecords[] = {
    {"",
     "Resultado PathScript PathXSD TabelaAliquotaPorEstado VersaoEsquema VersaoManual MappingFileName XML Login "
     "Senha Client CodProduto Identificador Filtro Campos NomeCertificado BdXsdFileName TemplatePascalScript "
     "TemplatePascalScriptDownload PascalScriptPersonalizado ScriptFileName NomeFuncao FuncoesUsuario "
     "DescricaoProduto IdProdutoUsuario Handles Tags UrlHelper UtilizarHelper DadosHelper handleestagio "
     "QuantidadeExibicoes AssuntoEmail MensagemEmail SalvarXML DataEmissao ValidarCNPJ"},
    {"PD_REGRA",
     "mensagemregra regradevalidacao embasamentolegal pascalScript expressao handleregraowner identificador "
     "iniciovigencia fimvigencia handleregra handletipo handlestatus Tags handleestagio Resultado BdXsdFileName "
     "PathXSD PathScript Login TemplatePascalScript TemplatePascalScriptDownload CodProduto MappingFileName "
     "VersaoEsquema VersaoManual UrlHelper UtilizarHelper TabelaAliquotaPorEstado QuantidadeExibicoes AssuntoEmail "
     "MensagemEmail SalvarXML NomeCertificado DataEmissao ValidarCNPJ"},
    {"PD_GRUPO",
     "NomeGrupo DescricaoGrupo HandleGrupo Filtro Campos Login Resultado BdXsdFileName PathXSD PathScript "
     "TabelaAliquotaPorEstado TemplatePascalScript TemplatePascalScriptDownload MappingFileName VersaoEsquema "
     "VersaoManual UrlHelper UtilizarHelper QuantidadeExibicoes AssuntoEmail MensagemEmail SalvarXML "
     "NomeCertificado DataEmissao ValidarCNPJ"},
    {"PD_RELACIONAMENTO",
     "handlesregras handlesprodutos handlesgrupos Login Resultado BdXsdFileName PathXSD PathScript "
     "TabelaAliquotaPorEstado TemplatePascalScript TemplatePascalScriptDownload MappingFileName VersaoEsquema "
     "VersaoManual UrlHelper UtilizarHelper QuantidadeExibicoes AssuntoEmail MensagemEmail SalvarXML "
     "NomeCertificado DataEmissao ValidarCNPJ"},
};

// All other elements are texts.
bool IsIntegerElement(std::string_view variant, std::string_view name) {
  return variant == "PD_REGRA" && IsOneOf(name, {"handleregraowner", "handletipo", "handlestatus", "handleestagio"});
}

constexpr std::string_view kSetup = "WK_kmrSetupWorkers";
constexpr std::string_view kLoadConfig = "WK_kmrKestrumLoadConfig";

// Listed, but with neither a workflow nor a worker behind it: asking for it throws.
constexpr std::string_view kUnservedRequest = "kmrAssociarProdutoGrupoRegra";

}  // namespace

const std::vector<TRequest>& RequestTable() {
  static const std::vector<TRequest> kRequests = {
      {"kmrKestrumLote",
       {kSetup, kLoadConfig, "WK_kmrIdentificaFormatoDeEntrada", "WK_kmrValidarLote", "WK_kmrSalvarXML"}},
      {"kmrKestrum", {kSetup, kLoadConfig, "WK_kmrValidarRegras"}},
      {"kmrAdicionarRegraBD",
       {kSetup, "WK_kmrCheckParamsInsercaoRegra", kLoadConfig, "WK_kmrKestrumLoadProduto",
        "WK_kmrVerificarDuplicidadeRegra", "WK_kmrVerificarDuplicidadeTags", "WK_kmrTraduzirExpressaoEmPascalScript",
        "WK_kmrLoadHandleUsuario", "WK_kmrSaveRegra"}},
      {"kmrValidacaoPersonalizada",
       {kSetup, kLoadConfig, "WK_kmrIdentificaFormatoDeEntrada", "WK_kmrPesquisarRegrasProduto",
        "WK_kmrListarFuncoesUsuario", "WK_kmrMontarScriptPersonalizado", "WK_kmrValidarLote",
        "WK_kmrDeletarScriptPersonalizado", "WK_kmrSalvarXML", "WK_kmrPesquisarTags", "WK_kmrArmazenarDadosTelemetria",
        "WK_kmrConsumirHelper"}},
      {"kmrCriarJSONFuncoesUsuario", {kSetup, kLoadConfig, "WK_kmrCriarJSONFuncoesUsuario"}},
      {"kmrGETTagsDoHelper", {kSetup, kLoadConfig, "WK_kmrGetTagsHelper"}},
      {"ListarProdutosUsuario", {kSetup, kLoadConfig, "WK_ListarProdutosUsuario"}},
      {"DeletarProdutoUsuario", {kSetup, kLoadConfig, "WK_kmrKestrumLoadProduto", "WK_kmrDeletaProdutoUsuario"}},
      {"kmrAtualizarProdutoUsuario",
       {kSetup, kLoadConfig, "WK_kmrKestrumLoadProduto", "WK_kmrLoadHandleUsuario", "WK_kmrAtualizarProdutoUsuario"}},
      {"kmrInserirProdutoUsuario",
       {kSetup, kLoadConfig, "WK_kmrLoadHandleUsuario", "WK_kmrLoadMaxIdProdutoUsuario",
        "WK_kmrInserirProdutoUsuario"}},
      {"kmrListarRegras", {kSetup, kLoadConfig, "WK_kmrLoadHandleUsuario", "WK_kmrListarRegras"}},
      {"DeletarRegra", {kSetup, kLoadConfig, "WK_DeletarRegra"}},
      {"kmrAdicionarGrupo", {kSetup, kLoadConfig, "WK_kmrLoadHandleUsuario", "WK_kmrSaveGrupo"}},
      {"kmrDeletarGrupo", {kSetup, kLoadConfig, "WK_kmrLoadHandleUsuario", "WK_kmrDeletarGrupo"}},
      {"kmrEditarGrupo", {kSetup, kLoadConfig, "WK_kmrLoadHandleUsuario", "WK_kmrEditarGrupo"}},
      {"kmrListarGrupos", {kSetup, kLoadConfig, "WK_kmrListarGrupos"}},
      {kUnservedRequest, {kSetup, kLoadConfig, "WK_kmrAssociarProdutoGrupoRegra"}},
      {"kmrConsultaAssociacaoProdutoGrupoRegra", {kSetup, kLoadConfig, "WK_kmrConsultaAssociacaoProdutoGrupoRegra"}},
      {"kmrSalvaGrupoProduto", {kSetup, kLoadConfig, "WK_kmrSalvaGrupoProduto"}},
      {"kmrSalvaRegraGrupo", {kSetup, kLoadConfig, "WK_kmrSalvaRegraGrupo"}},
      {"kmrSalvarProdutoRegra", {kSetup, kLoadConfig, "WK_kmrSalvarProdutoRegra"}},
      {"kmrUpdateRegra", {kSetup, kLoadConfig, "WK_kmrUpdateRegra"}},
      {"kmrDeletaRelacionamentoProdutoGrupoRegra",
       {kSetup, kLoadConfig, "WK_kmrDeletaRelacionamentoProdutoGrupoRegra"}},
      {"kmrListarXMLs", {kSetup, kLoadConfig, "WK_kmrListarXML"}},
      {"kmrGerarRelatorio",
       {kSetup, kLoadConfig, "WK_kmrAuditarArquivos", "WK_kmrMontarResultadoAuditoria", "WK_kmrDeletarArquivoBinario",
        "WK_kmrEnviarAuditoriaViaEmail"}},
      {"kmrDescompactarArquivo", {kSetup, "WK_kmrDescompactarArquivo"}},
      {"kmrEnviarBoletoviaEmail", {kSetup, "WK_kmrEnviarBoletoviaEmail"}},
      {"kmrDownloadScripts", {kSetup, kLoadConfig, "WK_kmrGerarScripts"}},
      {"kmrCriarScripts",
       {"WK_kmrPesquisarRegrasProduto", "WK_kmrListarFuncoesUsuario", "WK_kmrMontarScriptPersonalizado"}},
  };
  return kRequests;
}

TqbComponentFactory& KestrumNFePluginFactory() { return ComponentFactories().Items(kFactoryName); }

void RegisterKestrumNFePluginFactory() {
  TqbComponentFactory& factory = ComponentFactories().RegisterFactory(kFactoryName);
  factory.RegisterSmallFactory("PD_KestrumNFe", TkmrKestrumNFeFactory::CreateComponent);
  factory.RegisterSmallFactory("TK_KestrumNFe", TkmrKestrumNFeTrackFactory::CreateComponent);
  for (const TRequest& request : RequestTable()) {
    if (request.key == kUnservedRequest) continue;
    factory.RegisterComponent(WorkFlowName(request.key), TqbComponent::Create<TqbWorkFlow>);
  }
}

void UnregisterKestrumNFePluginFactory() { ComponentFactories().UnregisterFactory(kFactoryName); }

std::unique_ptr<TqbComponent> TkmrKestrumNFeFactory::CreateComponent(std::string_view variant, std::string_view) {
  const auto* found = std::ranges::find(kRecords, variant, &TRecordVariant::name);
  if (found == std::end(kRecords)) {
    throw EkmrException(Fmt("ComponentName(%s) inválido para a Factory(%s)", variant, kFactoryName));
  }
  auto record = KestrumNFePluginFactory().Create<TqbProduct>("PD_Product");
  for (const std::string_view name : Split(found->elements, " ")) {
    record->CreateElement(IsIntegerElement(variant, name) ? "PT_Integer" : "PT_String", name);
  }
  return record;
}

std::unique_ptr<TqbComponent> TkmrKestrumNFeTrackFactory::CreateComponent(std::string_view, std::string_view) {
  return CreateTrack("");
}

std::unique_ptr<TqbTrack> TkmrKestrumNFeTrackFactory::CreateTrack(std::string_view key) {
  auto track = KestrumNFePluginFactory().Create<TqbTrack>("TK_Track");
  for (const TRequest& request : RequestTable()) {
    if (!key.empty() && !SameText(key, request.key)) continue;
    TqbWorkFlow& workflow = track->WorkFlowList.CreateWorkFlow(WorkFlowName(request.key));
    for (const std::string_view worker : request.workers) workflow.CreateWorker(worker);
  }
  return track;
}

}  // namespace kmr::service
