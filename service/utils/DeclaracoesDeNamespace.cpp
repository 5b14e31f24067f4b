#include "service/utils/DeclaracoesDeNamespace.h"

#include "platform/runtime/Text.h"

namespace kmr::service {

using namespace platform;

namespace {

// Whether an element at or below `no`, where `acima` declarations are in scope from above, has too many.
bool Demais(XmlNode no, std::size_t acima) {
  const std::size_t em_vigor = acima + no.NamespaceDeclarations();
  if (em_vigor > kMaximoDeDeclaracoes) return true;
  for (XmlNode filho = no.Child(); filho; filho = filho.NextElement())
    if (Demais(filho, em_vigor)) return true;
  return false;
}

// The first note at or below `no`, in document order, with too many at one of its elements; null when none has. The
// tree is walked once, for a batch's is large: a note within a note is checked with the outer one, which holds it.
XmlNode PrimeiraComDemais(XmlNode no, std::size_t acima) {
  if (no.HasLocalName("NFe")) return Demais(no, acima) ? no : XmlNode();
  const std::size_t em_vigor = acima + no.NamespaceDeclarations();
  for (XmlNode filho = no.Child(); filho; filho = filho.NextElement())
    if (const XmlNode nota = PrimeiraComDemais(filho, em_vigor)) return nota;
  return {};
}

}  // namespace

std::string DeclaracoesDemais(const XmlDocument& arvore) {
  // Counted as the text was parsed: only a tree that has too many somewhere is walked for the note that has them.
  if (const std::optional<std::size_t> mais = arvore.MostNamespacesInScope(); mais && *mais <= kMaximoDeDeclaracoes)
    return "";
  const XmlNode nota = PrimeiraComDemais(arvore.Node(), 0);
  if (!nota) return "";
  return Format("A nota %s declara mais de %d namespaces, e nenhum leiaute precisa de tantos.",
                nota.Descendant("infNFe").Attribute("Id"), static_cast<int>(kMaximoDeDeclaracoes));
}

}  // namespace kmr::service
