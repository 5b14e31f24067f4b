#include "service/utils/NotasSemAssinatura.h"

#include <algorithm>

#include "platform/runtime/Text.h"
#include "platform/xml/TagScanner.h"
#include "platform/xml/Xml.h"
#include "service/utils/kmrKestrumNFeUtils.h"
#include "service/utils/kmrKestrumUtils.h"

namespace kmr::service {

using namespace platform;

namespace {

// As IsSignedXML of the note's text, which finds a start tag of a name that begins with Signature, or the same words
// in a comment, a CDATA section or a processing instruction: character data holds no "<". The children are read from
// the last, where a note keeps its signature.
bool Assinada(XmlNode no) {
  if (no.IsText()) return false;
  if (!no.IsElement()) return TkmrKestrumUtils::IsSignedXML(no.Xml());
  if (no.LocalName().starts_with("Signature") || no.QualifiedName().starts_with("Signature")) return true;
  for (XmlNode filho = no.LastChild(); filho; filho = filho.PreviousSibling())
    if (Assinada(filho)) return true;
  return false;
}

// The notes inside notes count with them, as a reading of the tags steps over them.
bool AlgumaNotaSemAssinatura(XmlNode no) {
  if (no.IsElement() && no.LocalName() == "NFe") return !Assinada(no);
  for (XmlNode filho = no.FirstChild(); filho; filho = filho.NextSibling())
    if (AlgumaNotaSemAssinatura(filho)) return true;
  return false;
}

bool AlgumaNotaSemAssinatura(std::string_view entrada) {
  TagScanner tags(entrada);
  while (const auto nota = tags.NextElement("NFe")) {
    const auto fim = tags.Close(*nota);
    const std::size_t ate = fim ? fim->end : entrada.size();
    if (!TkmrKestrumUtils::IsSignedXML(entrada.substr(nota->begin, ate - nota->begin))) return true;
  }
  return false;
}

// Such a note goes with the one that holds it, whose text has it already.
bool DentroDeOutraNota(XmlNode nota) {
  for (XmlNode acima = nota.Parent(); acima; acima = acima.Parent())
    if (acima.IsElement() && acima.HasLocalName("NFe")) return true;
  return false;
}

}  // namespace

std::optional<std::vector<TNota>> NotasSemAssinatura(std::string_view entrada, const XmlDocument* arvore) {
  if (!TkmrKestrumUtils::IsSignedXML(entrada)) return std::vector<TNota>();
  if (!(arvore ? AlgumaNotaSemAssinatura(arvore->Node()) : AlgumaNotaSemAssinatura(entrada))) return std::nullopt;
  const auto documento =
      XmlDocument::TryParse(Concat("<root>", TkmrKestrumNFeUtils::GetXmlSemXmlVersion(entrada), "</root>"));
  if (!documento) return std::nullopt;
  std::vector<TNota> notas;
  for (const XmlNode nota : documento->Root().Descendants("NFe")) {
    if (DentroDeOutraNota(nota)) continue;
    std::string xml = nota.Xml();
    const bool assinada = TkmrKestrumUtils::IsSignedXML(xml);
    notas.push_back({std::move(xml), assinada});
  }
  if (std::ranges::all_of(notas, &TNota::assinada)) return std::nullopt;
  return notas;
}

}  // namespace kmr::service
