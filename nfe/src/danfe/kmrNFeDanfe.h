#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "backends/vornalt/kmrVornalt.h"
#include "nfe/src/danfe/kmrDadosImpressao.h"
#include "nfe/src/danfe/kmrNFeDanfeDados.h"

namespace kmr::nfe {

// The print driver: turns notes, a correction letter, a cancellation or note summaries into report data and hands it
// to the renderer. Set the version, the parameters and the document, then ask for an output. One thread at a time.
class TkmrNFeDanfe {
 public:
  // Where failures are logged.
  std::string DiretorioLogErro;

  // Setting the version, also to the one held, replaces Dados and so resets its options.
  TVersaoManual Versao() const { return dados_ ? dados_->NivelLayout() : TVersaoManual::vm202a; }
  void SetVersao(TVersaoManual versao);

  TkmrNFeDanfeDados& Dados();
  void SetDados(std::unique_ptr<TkmrNFeDanfeDados> dados) { dados_ = std::move(dados); }

  // The document, or the name of a file that holds it.
  const std::string& XML() const { return vornalt_.PrintSettings.Xml; }
  void SetXML(std::string_view xml) { vornalt_.PrintSettings.Xml = xml; }

  // Lines of "name=value"; docs/print-data.md lists the names.
  const std::string& Params() const { return vornalt_.PrintSettings.Params; }
  void SetParams(std::string_view params) { vornalt_.PrintSettings.Params = params; }

  // Whether a template may name only datasets that the data has.
  bool ValidarSubreport() const { return vornalt_.PrintSettings.ValidateSubreports; }
  void SetValidarSubreport(bool validar) { vornalt_.PrintSettings.ValidateSubreports = validar; }

  // Whatever fails is thrown as an EkmrException with the message of its cause; from the first three, a template that
  // names a missing dataset as an EkmrPrintDataPipelineException.
  void Imprimir();
  void Visualizar();
  void Exportar();
  void Editar();

 private:
  enum class TipoDocumento { kNotas, kCCe, kCancelamento, kResumo };
  enum class ErroDataPipeline { kDistinguir, kTratarComoOsOutros };
  using Operacao = void (vornalt::TkmrVornalt::*)() const;

  void Emitir(Operacao operacao, ErroDataPipeline erro_data_pipeline = ErroDataPipeline::kDistinguir);
  std::string LerDocumento() const;
  TipoDocumento Classificar(std::string_view documento) const;
  void PreencherDados(TipoDocumento tipo, std::string documento);
  TkmrDataSet& CarregarNotas(std::string documento);
  TkmrDataSet& Carregar(TkmrDadosImpressao& dados, std::string documento);
  void LimparDados();

  // Parametros.cpp. Applies the parameters in their order, and returns the document, read on the way.
  std::string AplicarParametros();
  std::string ArquivoModelo(TipoDocumento tipo, std::string_view documento) const;
  void ConferirModelo() const;
  std::string Parametro(std::string_view nome) const;

  vornalt::TkmrVornalt vornalt_;
  std::unique_ptr<TkmrNFeDanfeDados> dados_;
  TkmrCCeDadosImpressao dados_cce_;
  TkmrCancDadosImpressao dados_canc_;
  TkmrResumoDadosImpressao dados_resumo_;
};

}  // namespace kmr::nfe
