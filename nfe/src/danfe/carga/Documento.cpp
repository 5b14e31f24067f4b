/*
 * Reads a note's XML and readies it for a parser that wants a single root. LerDocumento resolves a
 * file name or literal text, and PrepararXml then walks that text from one "<" to the next,
 * copying or dropping whole sections.
 */
#include "nfe/src/danfe/carga/Documento.h"

#include <algorithm>

#include "platform/runtime/Files.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe::danfe {

using namespace platform;

namespace {

// Markup that is passed over whole, so that a "<?" in a CDATA section or a comment stays text.
struct Secao {
  std::string_view abertura;
  std::string_view fecho;
  bool fica = true;
};

constexpr Secao kSecoes[] = {{"<?", "?>", false}, {"<![CDATA[", "]]>"}, {"<!--", "-->"}, {"<", ">"}};

}  // namespace

std::string LerDocumento(std::string_view xml) { return FileExists(xml) ? ReadTextFile(xml) : std::string(xml); }

std::string PrepararXml(std::string_view xml) {
  std::string documento = "<root>";
  for (std::size_t inicio = xml.find('<'); inicio != kNotFound; inicio = xml.find('<')) {
    documento += xml.substr(0, inicio);
    xml.remove_prefix(inicio);
    // The bare "<" stands last in kSecoes and matches whatever the others refuse, so find_if
    // cannot return the end and the dereference holds.
    const Secao& secao = *std::ranges::find_if(kSecoes, [&](const Secao& s) { return xml.starts_with(s.abertura); });
    const std::size_t fim = xml.find(secao.fecho, secao.abertura.size());
    // A section that never closes stops the walk, and the rest of the text, from its "<" on, is
    // appended unchanged below.
    if (fim == kNotFound) break;
    const std::size_t tamanho = fim + secao.fecho.size();
    if (secao.fica) documento += xml.substr(0, tamanho);
    xml.remove_prefix(tamanho);
  }
  return documento.append(xml).append("</root>");
}

}  // namespace kmr::nfe::danfe
