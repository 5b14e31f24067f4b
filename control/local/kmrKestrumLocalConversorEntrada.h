#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "nfe/src/component/kmrNFe.h"
#include "nfe/src/model/writers/Corte.h"
#include "platform/xml/Xml.h"

namespace kmr::control {

enum class enumTipoEntrada { teXML, teREC, teTX2 };

// Turns the input of a local validation into the XML that the engine takes, and finds its schema package.
struct TkmrKestrumLocalConversorEntrada {
  std::string DiretorioTemplates;  // both folders end in a separator
  std::string DiretorioEsquemas;   // the root of the schema tree
  std::string DiretorioLogErro;
  std::string CaminhoArquivoVigencia;
  std::string CaminhoCertificado;
  std::string SenhaCertificado;  // in the clear or as a stored secret

  // Sets the members below, in their order, as far as it gets. The input is always text, never the name of a file.
  // Throws the exceptions of Vigencia.h, EkmrCertStoreException when it cannot sign, and Exception for bad input.
  void Processa(std::string_view entrada);

  enumTipoEntrada TipoEntrada = enumTipoEntrada::teXML;
  std::string DataEmissao;                // yyyy-mm-dd
  std::string VersaoManual;               // the layout version, such as "4.00"
  std::string VersaoEsquema;              // such as "pl_010c"
  std::string VersaoEsquemaEmVigor;       // by the validity file on DataEmissao, installed or not; empty for none
  std::string Xml;                        // the notes inside <root>, each signed here unless it was signed already
  platform::XmlDocument Arvore;           // the tree of Xml, when Xml was not signed here; else empty
  std::vector<nfe::TCorte> Cortes;        // the values of TX2 and REC notes that were cut to fit their fields
  std::vector<nfe::TFalhaDaNota> Falhas;  // of the notes signed here, for their identification
};

}  // namespace kmr::control
