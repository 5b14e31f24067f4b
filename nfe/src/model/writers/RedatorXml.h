#pragma once

#include <string>
#include <vector>

#include "nfe/src/model/engine/kmrXMLDataSetNFe.h"
#include "nfe/src/model/writers/Corte.h"
#include "nfe/src/model/writers/Leiaute.h"

namespace kmr::nfe {

// Walks the layout of one package over the groups of a note. It looks each name up when it first needs it and
// remembers the result, so it must not outlive the groups.
class RedatorXml {
 public:
  RedatorXml(const TkmrXMLDataSetNFe& nota, TVersaoEsquema pacote);

  // The infNFe element, with each value of it that the note's groups had to cut in `cortes`. Throws as Campo and
  // FindDataSet do for a name that the dictionary lacks.
  std::string EscreverNota(std::vector<TCorte>& cortes);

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

  // Each element opened under a repeating group takes the number of its record, as a schema's path counts it.
  struct Passo {
    std::string_view tag;
    int numero = 0;  // none when 0
  };
  struct Registro {
    int numero = 0;
    bool varios = false;  // the group shows more than one
  };
  Passo Abrir(std::string_view tag);
  // When the value just written of the field, at `passo` below the elements open, was cut.
  void AnotarCorte(const TXmlFieldNFe& campo, const Passo& passo);
  static std::string Texto(const Passo& passo);

  bool TemOCodigo(const leiaute::Linha& linha);
  bool AlgumPreenchido(const leiaute::Linha& linha);

  const TXmlFieldNFe& Campo(const leiaute::Nome& nome);
  TXmlDataSetNFe& Grupo(const leiaute::Nome& nome);

  const TkmrXMLDataSetNFe& nota_;
  TVersaoEsquema pacote_;
  std::vector<const TXmlFieldNFe*> campos_;  // by the number of the name; null until first used
  std::vector<TXmlDataSetNFe*> grupos_;      // likewise
  std::string xml_;
  std::vector<Passo> caminho_;  // the elements open, from NFe down
  Registro registro_;           // of the repeating group being walked, for the next element opened
  std::vector<TCorte>* cortes_ = nullptr;
};

}  // namespace kmr::nfe
