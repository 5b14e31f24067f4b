#pragma once

#include <string>
#include <string_view>

#include "platform/xml/Xml.h"
#include "service/workers/kmrKestrumBaseWorker.h"

namespace kmr::service {

// Makes signed NF-e XML of whatever "xml" holds: TX2, REC or XML, perhaps inside a document manager's envelope; of
// XML it signs the notes that are not signed. It sets "versao" and "DataEmissao" from the document, and
// "VersaoEsquema" and "VersaoManual" from the version table and the packages installed (EscolherPacote).
class TkmrIdentificaFormatoDeEntradaWorker : public TkmrKestrumBaseWorker {
 public:
  // Whether the request failed since its input could not be read as a document, as opposed to a failure of the
  // system, such as a schema package that is not installed or a rules database that does not answer.
  static bool EhIlegivel(const TqbProduct& record);

 protected:
  void CheckParams(TqbProduct& record) override;
  void ExecuteWorker(TqbProduct& record) override;

 private:
  struct TFormato;

  // The tree of the XML, which the workers after take from the record while the text stands.
  static platform::XmlDocument VerificarXML(std::string_view xml);
  // Takes the document manager's envelope off "xml", and drops the tree when that changes the text.
  static const TFormato& NormalizarEntrada(TqbProduct& record);
  static void IdentificarDataEmissao(TqbProduct& record, std::string_view entrada, const TFormato& formato);
  void PesquisarVersaoEsquema(TqbProduct& record) const;
  static void Converter(TqbProduct& record, std::string_view entrada, const TFormato& formato);
  // Signs the notes of XML that are not signed, each inside its own NFe element, and checks the identification of
  // every note, whoever signed it.
  static void AssinarOQueFalta(TqbProduct& record, std::string_view entrada);
};

}  // namespace kmr::service
