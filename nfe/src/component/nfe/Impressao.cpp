/*
 * Serves the printing of CCe and EPEC documents and works out one offline bar code. The CCe
 * methods pass the prepared XML straight to the events object. The EPEC methods share a first step
 * that checks the input, fills print_settings_ and loads the notes, and then choose a template and
 * print, preview or export. Since print_settings_ belongs to the component, what a call writes
 * there outlives it.
 */
#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/component/kmrNFe.h"
#include "nfe/src/danfe/kmrNFeDanfe.h"
#include "nfe/src/events/kmrNFeEventos.h"

namespace kmr::nfe {

namespace {

// The first failed check throws, so an empty lote_notas gets its own message before the note count
// is tried.
void ValidarParametrosEPEC(std::string_view prot_epec, std::string_view data_hora_epec, std::string_view lote_notas,
                           std::string_view path_log) {
  const auto exigir = [path_log](bool condicao, std::string_view mensagem) {
    if (!condicao) throw EkmrCheckParams(mensagem, path_log);
  };
  exigir(!prot_epec.empty(), "Número de Protocolo do EPEC não foi informado");
  exigir(!data_hora_epec.empty(), "Data Hora do EPEC não foi informado");
  exigir(!lote_notas.empty(), "O XML informado de EPEC está vazio");
  exigir(TkmrNFeXmlUtils::GetNumNotasXPath(RemoverDeclaracaoXml(lote_notas)) > 0, "O XML informado de EPEC é inválido");
}

}  // namespace

void TkmrNFe::ImprimirCCe(Texto xml_cce, Texto impressora) { Eventos().ImprimirCCe(PrepararXml(xml_cce), impressora); }

void TkmrNFe::VisualizarCCe(Texto xml_cce) { Eventos().VisualizarCCe(PrepararXml(xml_cce)); }

void TkmrNFe::EditarModeloCCe(Texto xml_cce) { Eventos().EditarModeloCCe(PrepararXml(xml_cce)); }

void TkmrNFe::ExportarCCe(Texto xml_cce, Texto salvar_como) {
  Eventos().ExportarCCe(PrepararXml(xml_cce), salvar_como);
}

void TkmrNFe::PrepararEPEC(Texto lote_notas, Texto prot_epec, Texto data_hora_epec) {
  // Comes first so that refused input throws before any setting is touched.
  ValidarParametrosEPEC(prot_epec, data_hora_epec, lote_notas, DiretorioLogErro());
  FillDanfeParams(false);
  // Written after FillDanfeParams, so that whatever it fills in cannot replace the values of this
  // call.
  print_settings_.SetValue("ProtocoloEPEC", prot_epec);
  print_settings_.SetValue("DataHoraEPEC", data_hora_epec);
  GetDanfeNFe().SetXML(PrepararXml(lote_notas));
}

void TkmrNFe::ImprimirEPEC(Texto lote_notas, Texto prot_epec, Texto data_hora_epec, Texto arquivo_modelo,
                           Texto impressora) {
  PrepararEPEC(lote_notas, prot_epec, data_hora_epec);
  print_settings_.SetValue("Impressora", impressora);
  // An empty arquivo_modelo leaves the template as FillDanfeParams set it up.
  if (!arquivo_modelo.empty()) DefinirModelo(arquivo_modelo);
  DanfeComParametros().Imprimir();
}

void TkmrNFe::VisualizarEPEC(Texto lote_notas, Texto prot_epec, Texto data_hora_epec, Texto arquivo_modelo) {
  PrepararEPEC(lote_notas, prot_epec, data_hora_epec);
  AplicarModeloDanfe(arquivo_modelo, lote_notas);
  DanfeComParametros().Visualizar();
}

void TkmrNFe::ExportarEPEC(Texto lote_notas, Texto prot_epec, Texto data_hora_epec, Texto arquivo_modelo, int formato,
                           Texto exportar_para_arquivo) {
  PrepararEPEC(lote_notas, prot_epec, data_hora_epec);
  AplicarModeloDanfe(arquivo_modelo, lote_notas);
  // The setting holds text: AplicarParametros takes "2" as HTML and any other given value as PDF.
  print_settings_.SetValue("FormatoExportacao", std::to_string(formato));
  Exportar(ArquivoDeSaida(exportar_para_arquivo));
}

std::string TkmrNFe::CalcularCodigoBarrasNFeOffline(Texto xml_envio) {
  // A local data object does the work, so the print settings and the loaded DANFE stay as they
  // are.
  TkmrNFeDanfeDados30 dados;
  dados.Xml = xml_envio;
  return dados.GetCodBarraDadosNFe();
}

}  // namespace kmr::nfe
