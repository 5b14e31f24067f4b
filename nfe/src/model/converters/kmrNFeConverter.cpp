#include "nfe/src/model/converters/kmrNFeConverter.h"

#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/model/converters/Arquivos.h"
#include "nfe/src/model/converters/kmrNFeConvDic.h"
#include "nfe/src/model/converters/kmrNFeConvTXTDataSet.h"
#include "nfe/src/model/converters/kmrNFeConvXmlToDataset.h"
#include "nfe/src/model/converters/kmrNFeRecToDs.h"
#include "nfe/src/model/engine/kmrNFeDataSets.h"
#include "platform/runtime/Paths.h"

namespace kmr::nfe {

using vornalt::TkmrVornaltUtils;

namespace {

std::string Lote(const TkmrNFeDataSets& datasets, std::vector<TCorte>* cortes) {
  if (cortes != nullptr) *cortes = datasets.Cortes();
  return datasets.TextoDoLote();
}

}  // namespace

void TkmrNFeConverter::SetDiretorioTemplates(std::string_view pasta) {
  diretorio_templates_ = platform::WithTrailingSeparator(pasta);
}

std::string TkmrNFeConverter::CaminhoDoDicionario(bool exportacao) const {
  const std::string_view nome = exportacao ? "NFeDataSets_Exportacao.xml" : "NFeDataSets.xml";
  return TemplateDoConversor(diretorio_templates_, nome, DiretorioLogErro);
}

template <class Leitor>
void TkmrNFeConverter::Configurar(Leitor& leitor, TVersaoEsquema versao_esquema, bool exportacao) const {
  leitor.VersaoEsquema = versao_esquema;
  leitor.DiretorioLogErro = DiretorioLogErro;
  leitor.XMLDicionario = CaminhoDoDicionario(exportacao);
}

std::string TkmrNFeConverter::ConvertToXml(std::string_view arq_txt, std::string_view versao, TLayoutConvKind layout,
                                           TVersaoEsquema versao_esquema, bool exportacao, TEntradaDoLote entrada,
                                           std::vector<TCorte>* cortes) const {
  const auto texto = [&] {
    return entrada == TEntradaDoLote::kSomenteTexto ? std::string(arq_txt) : TextoOuArquivo(arq_txt);
  };
  switch (layout) {
    case TLayoutConvKind::lkTXTDataSet:
    case TLayoutConvKind::lkTXTJson: {
      TkmrNFeConvTXTDataSet leitor;
      Configurar(leitor, versao_esquema, exportacao);
      leitor.SetTexto(layout == TLayoutConvKind::lkTXTJson ? TkmrVornaltUtils::GerarJsonParaTx2(texto()) : texto());
      return Lote(leitor.ConverterParaDataSets(), cortes);
    }
    case TLayoutConvKind::lkTXTRec: {
      TkmrNFeRecToDs leitor;
      Configurar(leitor, versao_esquema, exportacao);
      leitor.SetTexto(texto());
      TkmrNFeDataSets datasets;
      datasets.Preparar(versao_esquema, leitor.XMLDicionario, DiretorioLogErro);
      leitor.Converter(datasets);
      return Lote(datasets, cortes);
    }
    case TLayoutConvKind::lkTXTDic: {
      if (entrada == TEntradaDoLote::kSomenteTexto) break;
      TkmrNFeConvDic leitor;
      leitor.SetDiretorioTemplates(TkmrVornaltUtils::ExpandPath("\\Templates"));
      leitor.Arquivo = arq_txt;
      return leitor.Converter(versao);
    }
  }
  throw EkmrNFEConvertDateException("Layout de Conversão Inválido.", DiretorioLogErro);
}

std::unique_ptr<TkmrNFeDataSets> TkmrNFeConverter::ConvertXmlToDataSet(std::string_view xml,
                                                                       std::string_view /*versao*/,
                                                                       TVersaoEsquema versao_esquema,
                                                                       bool exportacao) const {
  TkmrNFeConvXmlToDataset leitor;
  leitor.VersaoEsquema = versao_esquema;
  leitor.XmlDicionario = CaminhoDoDicionario(exportacao);
  leitor.DiretorioLogErro = DiretorioLogErro;
  leitor.Xml = xml;
  return leitor.ConvertDataset();
}

std::string TkmrNFeConverter::GeraNFs_Random(int qtde, std::string_view uf, std::string_view cnpj,
                                             std::string_view versao) const {
  TkmrNFeConvDic leitor;
  leitor.SetDiretorioTemplates(diretorio_templates_);
  return leitor.GeraNFs_Random(qtde, uf, cnpj, versao);
}

}  // namespace kmr::nfe
