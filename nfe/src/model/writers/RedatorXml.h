#pragma once

#include <string>
#include <vector>

#include "nfe/src/model/engine/kmrXMLDataSetNFe.h"
#include "nfe/src/model/writers/Leiaute.h"

namespace kmr::nfe {

// Walks the layout of one package over the groups of a note. It looks each name up when it first needs it and
// remembers the result, so it must not outlive the groups.
class RedatorXml {
 public:
  RedatorXml(const TkmrXMLDataSetNFe& nota, TVersaoEsquema pacote);

  // The infNFe element. Throws as Campo and FindDataSet do for a name that the dictionary lacks.
  std::string EscreverNota();

 private:
  // Each appends to xml_ and tells whether that was content, which keeps the element around it.
  bool Escrever(const leiaute::Linha& linha);
  bool EscreverFilhas(const leiaute::Linha& linha);
  bool EscreverCampo(const leiaute::Nome& nome);
  bool EscreverCampos(const leiaute::Linha& linha);
  bool EscreverGrupoInteiro(const leiaute::Linha& linha);
  bool EscreverElemento(const leiaute::Linha& linha);
  bool EscreverAlternativa(const leiaute::Linha& linha);
  bool EscreverRegistros(const leiaute::Linha& linha);

  bool TemOCodigo(const leiaute::Linha& linha);
  bool AlgumPreenchido(const leiaute::Linha& linha);

  const TXmlFieldNFe& Campo(const leiaute::Nome& nome);
  TXmlDataSetNFe& Grupo(const leiaute::Nome& nome);

  const TkmrXMLDataSetNFe& nota_;
  TVersaoEsquema pacote_;
  std::vector<const TXmlFieldNFe*> campos_;  // by the number of the name; null until first used
  std::vector<TXmlDataSetNFe*> grupos_;      // likewise
  std::string xml_;
};

}  // namespace kmr::nfe
