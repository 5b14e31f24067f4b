#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/Xml.h"

namespace kmr::nfe {

// Questions about the XML of notes and lots. What is absent reads as an empty text, zero or false; indexes start at 0.
// To visit every note of a lot, split it once with GetNotas or getNotasXPath.
class TkmrNFeXmlUtils {
 public:
  // --- By text search, so the lot may be notes one after another.

  // Views of each note from "<infNFe" through "</infNFe>", or through the next "</protNFe>" when `aprovada`.
  static std::vector<std::string_view> GetNotas(std::string_view lote, bool aprovada = false);
  static std::string GetNota(int index, std::string_view lote, bool aprovada = false);
  static int GetNumNotas(std::string_view lote);

  // Whether the text holds the cancellation event of that key.
  static bool NFeIsCancelado(std::string_view chave, std::string_view xml);

  // --- By parsing, so a text that is not one well-formed document holds nothing.

  // The infNFe elements, or the nfeProc elements when `aprovada`.
  static std::vector<std::string> getNotasXPath(std::string_view lote, bool aprovada = false);
  static std::string getNotaXPath(int index, std::string_view lote, bool aprovada = false);
  static int GetNumNotasXPath(std::string_view lote);

  // The Id of the first note; without `literal_nfe` its "NFe" is dropped.
  static std::string getIDNotaXPath(std::string_view xml_nota, bool literal_nfe);

  // That attribute of the first element `tag` that has it. Names that make no query throw EkmrNFeException.
  static std::string GetXMLAttribute(std::string_view xml, std::string_view tag, std::string_view attribute,
                                     std::string_view path_log = {});
};

// An empty document, whose nodes are null, when the text is not well formed.
platform::XmlDocument DocumentoOuVazio(std::string_view xml);

// The XML of each element of that local name, in document order; none when the text is not well formed.
std::vector<std::string> ElementosXml(std::string_view nome, std::string_view xml);

// The XML of the `index`-th of them, or the empty text.
std::string ElementoXml(std::string_view nome, std::string_view xml, int index = 0);

}  // namespace kmr::nfe
