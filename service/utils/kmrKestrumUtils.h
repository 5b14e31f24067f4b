#pragma once

#include <string>
#include <string_view>

namespace kmr::service {

// Tells the three input formats apart and cleans texts. Stateless; searches ignore case unless they say otherwise.
// A text that starts with "<" is XML, whatever it says.
struct TkmrKestrumUtils {
  static bool IsSignedXML(std::string_view entrada);    // holds "<Signature", in this case, with or without a prefix
  static bool IsTX2(std::string_view entrada);          // says "formato=tx2", or starts with "incluir"
  static bool IsXML(std::string_view entrada);          // says neither "formato=tx2" nor "formato=rec"
  static bool IsConteudoXML(std::string_view entrada);  // that, and holds "xml"

  // Each removes the envelope that a document manager adds. The first two end every line with CR LF.
  static std::string NormalizeTX2Brisvale(std::string_view entrada);
  static std::string NormalizeRECBrisvale(std::string_view entrada);
  static std::string NormalizeXMLBrisvale(std::string_view entrada);

  // Whether NormalizeXMLBrisvale would take anything out, told without a copy of what may be a large batch.
  static bool HasXMLBrisvaleEnvelope(std::string_view entrada);

  // The bare expression of a rule that was sent as quoted JSON.
  static std::string ParsearJSONExpressao(std::string_view json);

  // Removes line breaks, and turns tabs into blanks.
  static std::string RemoveQuebradeLinha(std::string_view text);

  // Both remove at the end of the text, or just before a final line break. `pattern` is a regular expression.
  static std::string RemoveUltimaVirgula(std::string_view text);
  static std::string RemoveUltimoCaracter(std::string_view text, std::string_view pattern);
};

}  // namespace kmr::service
