#pragma once

// Reads the XML of a note back into datasets.

#include <memory>
#include <string>
#include <vector>

#include "nfe/src/common/kmrNFeType.h"

namespace kmr::nfe {

class TkmrNFeDataSets;

// Takes a bare NFe or an nfeProc, and reads every field that the package's writer writes, each from under its own
// parent element. It skips the elements that it does not know. Values reach the fields escaped, as they are written.
// Of a document with several notes it reads the first whole, and adds the others' items and repeating groups to it.
class TkmrNFeConvXmlToDataset {
 public:
  // A new component with the note filled in and saved, so that its LoteNFe holds the note written anew. The layout
  // version is the package's, whatever the document says. Throws EXmlParseError when Xml is not well formed, and
  // whatever loading the dictionary, filling and saving throw.
  std::unique_ptr<TkmrNFeDataSets> ConvertDataset();

  // After ConvertDataset, "name=value" for tpAmb, verAplic, chNFe, dhRecbto, nProt, digVal, cStat and xMotivo of the
  // authorisation protocol. The values are empty when the document has none.
  const std::vector<std::string>& DadosAutorizacao() const { return dados_autorizacao_; }

  std::string Xml;
  std::string XmlDicionario;
  TVersaoEsquema VersaoEsquema = TVersaoEsquema::pl_010c;
  bool UsarDatasetExportacao = false;  // does not outlast the loading of the dictionary, which alone decides
  std::string DiretorioLogErro;

 private:
  std::vector<std::string> dados_autorizacao_;
};

}  // namespace kmr::nfe
