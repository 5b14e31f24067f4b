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

}  // namespace

std::string DeclaracoesDemais(const XmlDocument& arvore) {
  for (const XmlNode nota : arvore.Node().Descendants("NFe")) {
    std::size_t acima = 0;
    for (XmlNode no = nota.Parent(); no; no = no.Parent()) acima += no.NamespaceDeclarations();
    if (Demais(nota, acima)) {
      return Format("A nota %s declara mais de %d namespaces, e nenhum leiaute precisa de tantos.",
                    nota.Descendant("infNFe").Attribute("Id"), static_cast<int>(kMaximoDeDeclaracoes));
    }
  }
  return "";
}

}  // namespace kmr::service
