#include "service/utils/NotasSemAssinatura.h"

#include <algorithm>

#include "nfe/src/common/utils/XmlUtils.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"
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

void NotasDe(XmlNode no, std::vector<XmlNode>& notas) {
  for (XmlNode filho = no.FirstChild(); filho; filho = filho.NextSibling()) {
    if (!filho.IsElement()) continue;
    if (filho.HasLocalName("NFe"))
      notas.push_back(filho);
    else
      NotasDe(filho, notas);
  }
}

}  // namespace

bool NotaAssinada(XmlNode nota) { return Assinada(nota); }

std::vector<XmlNode> NotasDaArvore(const XmlDocument& arvore) {
  std::vector<XmlNode> notas;
  NotasDe(arvore.Node(), notas);
  return notas;
}

std::optional<std::string> NotasComoEscritas(const XmlDocument& arvore, nfe::TkmrNFe& componente,
                                             std::vector<nfe::TFalhaDaNota>& falhas,
                                             const std::function<void()>& com_certificado) {
  const std::vector<XmlNode> notas = NotasDaArvore(arvore);
  const auto antes = static_cast<std::ptrdiff_t>(falhas.size());
  std::vector<nfe::TNotaParaAssinar> a_assinar;
  for (std::size_t k = 0; k < notas.size(); ++k) {
    if (NotaAssinada(notas[k]))
      componente.VerificarAssinada(notas[k], k, falhas);
    else
      a_assinar.push_back({.xml = "", .indice = k});
  }
  if (a_assinar.empty()) return std::nullopt;
  for (nfe::TNotaParaAssinar& nota : a_assinar) nota.xml = XmlDocument::CopyInScope(notas[nota.indice]).Root().Xml();
  com_certificado();
  // Their failures come in the order of the notes signed, after those of the notes that came signed.
  componente.AssinarComoEscritas(a_assinar, falhas);
  std::stable_sort(falhas.begin() + antes, falhas.end(),
                   [](const nfe::TFalhaDaNota& a, const nfe::TFalhaDaNota& b) { return a.nota < b.nota; });
  std::string lote;
  auto assinada = a_assinar.begin();
  for (std::size_t k = 0; k < notas.size(); ++k) {
    if (assinada != a_assinar.end() && assinada->indice == k)
      lote += (assinada++)->xml;
    else
      lote += XmlDocument::CopyInScope(notas[k]).Root().Xml();
  }
  return lote;
}

std::string AssinarEmLotes(nfe::TkmrNFe& componente, std::string_view xml, std::vector<nfe::TFalhaDaNota>& falhas) {
  constexpr std::size_t kNotasPorLote = 50;
  const std::vector<std::string_view> notas = nfe::TkmrNFeXmlUtils::GetNotas(xml);
  if (notas.size() <= kNotasPorLote) return componente.AssinarNota(xml, falhas);
  std::string assinadas;
  for (std::size_t primeira = 0; primeira < notas.size(); primeira += kNotasPorLote) {
    std::string lote;
    for (std::size_t k = primeira; k < std::min(notas.size(), primeira + kNotasPorLote); ++k) lote += notas[k];
    std::vector<nfe::TFalhaDaNota> do_lote;
    assinadas += componente.AssinarNota(lote, do_lote);
    for (nfe::TFalhaDaNota& falha : do_lote) falhas.push_back({falha.nota + primeira, falha.codigo, falha.texto});
  }
  return assinadas;
}

}  // namespace kmr::service
