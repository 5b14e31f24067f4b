/*
 * Puts back after each signed infNFe the supplement that followed it in the original text. One
 * scan lists the supplements, another the places where the signed notes end, and the two lists
 * pair by index.
 */
#include "service/utils/Suplementos.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/xml/TagScanner.h"

namespace kmr::service {

using namespace platform;

namespace {

using Kind = XmlTag::Kind;

bool Abre(const std::optional<XmlTag>& tag, std::string_view nome) {
  return tag && tag->kind != Kind::kEnd && tag->local_name == nome;
}

// For each infNFe of the text, in order, the infNFeSupl that comes right after it, or nothing.
std::vector<std::string_view> SuplementosDe(std::string_view texto) {
  std::vector<std::string_view> suplementos;
  TagScanner tags(texto);
  std::optional<XmlTag> tag = tags.Next();
  while (tag) {
    if (!Abre(tag, "infNFe")) {
      tag = tags.Next();
      continue;
    }
    // Closing the element first moves the scan past its content, so the next tag is the one that
    // follows the note.
    tags.Close(*tag);
    tag = tags.Next();
    std::string_view suplemento;
    if (Abre(tag, "infNFeSupl")) {
      if (const auto fim = tags.Close(*tag)) suplemento = texto.substr(tag->begin, fim->end - tag->begin);
      tag = tags.Next();
    }
    // A note without a supplement adds an empty one, which keeps the later ones at their own
    // notes' index.
    suplementos.push_back(suplemento);
  }
  return suplementos;
}

// Just past the end tag of each infNFe of the text, in order.
std::vector<std::size_t> FinsDasNotas(std::string_view texto) {
  std::vector<std::size_t> fins;
  TagScanner tags(texto);
  while (const auto nota = tags.NextElement("infNFe"))
    if (const auto fim = tags.Close(*nota)) fins.push_back(fim->end);
  return fins;
}

}  // namespace

std::string ComSuplementos(std::string_view originais, std::string assinadas) {
  const std::vector<std::string_view> suplementos = SuplementosDe(originais);
  if (std::ranges::all_of(suplementos, &std::string_view::empty)) return assinadas;
  const std::vector<std::size_t> fins = FinsDasNotas(assinadas);
  if (fins.size() != suplementos.size()) return assinadas;
  std::string com;
  std::size_t desde = 0;
  for (std::size_t k = 0; k < fins.size(); ++k) {
    // With ends at 10 and 30, this copies 0 to 10, the first supplement, 10 to 30 and the second;
    // the tail from 30 follows after the loop.
    com.append(assinadas, desde, fins[k] - desde).append(suplementos[k]);
    desde = fins[k];
  }
  return com.append(assinadas, desde);
}

}  // namespace kmr::service
