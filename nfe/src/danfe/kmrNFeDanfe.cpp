/*
 * Takes a print request from its parameters to the renderer. Each public operation passes a
 * TkmrVornalt member function to Emitir, which applies the parameters, classifies the document,
 * loads the dataset for its kind, puts that as JSON in PrintSettings.ReportData and only then
 * calls the function. dados_ serves every kind of document, not just notes: classification,
 * loading and clean-up dereference it unchecked, so it must exist before they run.
 */
#include "nfe/src/danfe/kmrNFeDanfe.h"

#include <array>
#include <utility>

#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/danfe/carga/Documento.h"
#include "nfe/src/danfe/kmrSerializer5.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;
using vornalt::TkmrVornalt;

namespace {

std::string TipoDoEvento(std::string_view documento) {
  return vornalt::TkmrVornaltUtils::GetValueTag("tpEvento", documento, "evento");
}

bool XmlIsCCe(std::string_view documento) { return TipoDoEvento(documento) == "110110"; }

bool XmlIsCancelamento(std::string_view documento) { return TipoDoEvento(documento) == "110111"; }

// The tag is left unclosed so that one with attributes, such as an xmlns, matches too.
bool XmlIsResumo(std::string_view documento) { return ContainsText(documento, "<resNFe"); }

// The failure is recognised by its message alone, and both words must occur. Otherwise this
// returns, and the caller throws its general exception.
void VerificarErroDataPipeline(std::string_view mensagem, const std::string& diretorio_log_erro) {
  if (ContainsText(mensagem, "subreport") && ContainsText(mensagem, "datapipeline")) {
    throw EkmrPrintDataPipelineException(mensagem, diretorio_log_erro);
  }
}

}  // namespace

// The default phrases are set only here; an object given through SetDados keeps its own.
void TkmrNFeDanfe::SetVersao(TVersaoManual versao) {
  dados_ = std::make_unique<TkmrNFeDanfeDados>(versao);
  dados_->FraseContingencia = "DANFE em Contingência - impresso em decorrência de problemas técnicos";
  dados_->FraseHomologacao = "SEM VALOR FISCAL";
}

TkmrNFeDanfeDados& TkmrNFeDanfe::Dados() {
  // With nothing held, Versao() answers vm202a, so that is the version a first access creates.
  if (!dados_) SetVersao(Versao());
  return *dados_;
}

void TkmrNFeDanfe::Imprimir() { Emitir(&TkmrVornalt::PrintReport); }

void TkmrNFeDanfe::Visualizar() { Emitir(&TkmrVornalt::PreviewReport); }

void TkmrNFeDanfe::Exportar() { Emitir(&TkmrVornalt::ExportReport); }

void TkmrNFeDanfe::Editar() { Emitir(&TkmrVornalt::EditReport, ErroDataPipeline::kTratarComoOsOutros); }

void TkmrNFeDanfe::Emitir(Operacao operacao, ErroDataPipeline erro_data_pipeline) {
  try {
    std::string documento = AplicarParametros();
    // Must come before the move below, which gives the text away.
    const TipoDocumento tipo = Classificar(documento);
    PreencherDados(tipo, std::move(documento));
    (vornalt_.*operacao)();
    // Not reached when a step above throws. The records then stay until the next load, which
    // empties its dataset first.
    LimparDados();
  } catch (const std::exception& erro) {
    // Has to run before the general throw, which would hide the more specific type.
    if (erro_data_pipeline == ErroDataPipeline::kDistinguir) VerificarErroDataPipeline(erro.what(), DiretorioLogErro);
    throw EkmrException(erro.what(), DiretorioLogErro);
  }
}

std::string TkmrNFeDanfe::LerDocumento() const {
  try {
    return danfe::LerDocumento(XML());
  } catch (const EInOutError&) {
    throw EkmrNFeReportException("Foi encontrado um erro ao verificar se o XML é uma CCe", DiretorioLogErro);
  }
}

// The order of the tests decides, and whatever matches none counts as notes, even an empty text,
// which CarregarNotas then refuses. A 110111 event with ImprimirTarjaCancelada on skips the
// cancellation and, without a resNFe, ends as kNotas.
TkmrNFeDanfe::TipoDocumento TkmrNFeDanfe::Classificar(std::string_view documento) const {
  if (XmlIsCCe(documento)) return TipoDocumento::kCCe;
  // With the stripe asked for, the event only marks the note that comes with it.
  if (!dados_->ImprimirTarjaCancelada && XmlIsCancelamento(documento)) return TipoDocumento::kCancelamento;
  return XmlIsResumo(documento) ? TipoDocumento::kResumo : TipoDocumento::kNotas;
}

void TkmrNFeDanfe::PreencherDados(TipoDocumento tipo, std::string documento) {
  TkmrDataSet* dados = nullptr;
  switch (tipo) {
    case TipoDocumento::kNotas: dados = &CarregarNotas(std::move(documento)); break;
    case TipoDocumento::kCCe: dados = &Carregar(dados_cce_, std::move(documento)); break;
    case TipoDocumento::kCancelamento: dados = &Carregar(dados_canc_, std::move(documento)); break;
    case TipoDocumento::kResumo: dados = &Carregar(dados_resumo_, std::move(documento)); break;
  }
  // Every other dataset is a detail of this one, and comes nested in it.
  vornalt_.PrintSettings.ReportData = DataSetsToJson(std::array{dados});
}

// The options are already in dados_, so only the text and the log directory are handed over.
TkmrDataSet& TkmrNFeDanfe::CarregarNotas(std::string documento) {
  if (documento.empty()) throw EkmrNFeReportException("XML para impressão da Danfe está vazio.", DiretorioLogErro);
  dados_->Xml = std::move(documento);
  dados_->DiretorioLogErro = DiretorioLogErro;
  dados_->PopulaDataSet();
  // The name of a missing file, for one, would come out as a blank form.
  if (dados_->DataSource()->IsEmpty()) {
    throw EkmrNFeReportException("XML para impressão da Danfe não contém uma NF-e.", DiretorioLogErro);
  }
  return *dados_->DataSource();
}

TkmrDataSet& TkmrNFeDanfe::Carregar(TkmrDadosImpressao& dados, std::string documento) {
  dados.Xml = std::move(documento);
  // Copied at each load, since the delimiter may change between prints, and before PopulaDataSet,
  // which uses it to fill the fields.
  dados.LineDelimiter = dados_->LineDelimiter;
  dados.DiretorioLogErro = DiretorioLogErro;
  dados.PopulaDataSet();
  return dados.DataSource();
}

// Empties all four sources, whichever of them was loaded.
void TkmrNFeDanfe::LimparDados() {
  dados_->LimparDataSets();
  dados_canc_.LimparDataSet();
  dados_cce_.LimparDataSet();
  dados_resumo_.LimparDataSet();
}

}  // namespace kmr::nfe
