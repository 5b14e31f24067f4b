#include "nfe/src/common/utils/Conversoes.h"
#include "nfe/src/component/kmrNFe.h"
#include "nfe/src/model/converters/Arquivos.h"
#include "nfe/src/model/engine/kmrNFeDataSets.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;

namespace {

TVersaoEsquema PacoteDoLeiaute(std::string_view xml) {
  if (ContainsText(xml, R"(versao="4.00")")) return TVersaoEsquema::pl_010c;
  return ContainsText(xml, R"(versao="3.10")") ? TVersaoEsquema::pl_008i2 : TVersaoEsquema::pl_006s;
}

TVersoesEsquema PacotesDoManual(TVersaoManual manual) {
  TVersoesEsquema pacotes;
  for (int i = 0; i < kTotalVersoesEsquema; ++i) {
    const auto pacote = static_cast<TVersaoEsquema>(i);
    if (VersaoEsquemaToVersaoManual(pacote) == manual) pacotes.insert(pacote);
  }
  return pacotes;
}

}  // namespace

TkmrNFeConverter TkmrNFe::Conversor(TVersaoManual versao) {
  TkmrNFeConverter conversor;
  conversor.SetDiretorioTemplates(AjustarDiretorioVersao(DiretorioTemplates(), versao));
  conversor.DiretorioLogErro = DiretorioLogErro();
  return conversor;
}

void TkmrNFe::CheckVersaoEsquema(std::string_view versao_esquema) {
  const TVersaoEsquema pacote = StrToVersaoEsquema(versao_esquema, DiretorioLogErro());
  if (VersaoManual() == TVersaoManual::vm202a || VersaoEsquemaToVersaoManual(pacote) == VersaoManual()) return;
  throw EkmrNFeVersaoEsquemaException(Concat("Versão esquema não condiz com a versão manual definida, utilize ( ",
                                             VersoesEsquemaToStr(PacotesDoManual(VersaoManual())), " )."),
                                      DiretorioLogErro());
}

std::string TkmrNFe::ObterVersaoLote() {
  constexpr std::string_view kAtributo = "versao=\"";
  const std::string modelo = LoadTemplate("pedido_enviarnota.xml");
  if (!Contains(modelo, kAtributo)) {
    throw EkmrNFeException(R"(Não foi encontrado o atributo "versao" no template: pedido_enviarnota.xml)",
                           DiretorioLogErro());
  }
  return std::string(Between(modelo, kAtributo, "\""));
}

std::string TkmrNFe::ConverterLoteParaXml(std::string_view arquivo_lote_txt, TLayoutConvKind layout_conv,
                                          TVersaoEsquema versao_esquema, bool exportacao, TEntradaDoLote entrada,
                                          std::vector<TCorte>* cortes) {
  RefreshNFeData();
  CheckVersaoEsquema(VersaoEsquemaToStr(versao_esquema));
  return Conversor(VersaoManual())
      .ConvertToXml(arquivo_lote_txt, ObterVersaoLote(), layout_conv, versao_esquema, exportacao, entrada, cortes);
}

std::unique_ptr<TkmrNFeDataSets> TkmrNFe::ConverteXmlParaDataSet(std::string_view xml, TVersaoEsquema versao_esquema) {
  const std::string texto = TextoOuArquivo(xml);
  return FalhandoComo<EkmrNFeDataSetException>(
      "Ocorreu um erro durante a conversão do XML com a seguinte mensagem: ", [&] {
        const TVersaoEsquema pacote =
            versao_esquema == TVersaoEsquema::pl_006s ? PacoteDoLeiaute(texto) : versao_esquema;
        return Conversor(VersaoEsquemaToVersaoManual(pacote)).ConvertXmlToDataSet(texto, "", pacote, false);
      });
}

}  // namespace kmr::nfe
