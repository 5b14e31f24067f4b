#include "nfe/src/danfe/carga/Documento.h"

#include "platform/runtime/Files.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe::danfe {

using namespace platform;

std::string LerDocumento(std::string_view xml) { return FileExists(xml) ? ReadTextFile(xml) : std::string(xml); }

std::string PrepararXml(std::string_view xml) {
  constexpr std::string_view kFimDaInstrucao = "?>";
  std::string documento = "<root>";
  while (true) {
    const std::size_t inicio = xml.find("<?");
    const std::size_t fim = xml.find(kFimDaInstrucao, inicio);
    if (fim == kNotFound) break;
    documento += xml.substr(0, inicio);
    xml.remove_prefix(fim + kFimDaInstrucao.size());
  }
  return documento.append(xml).append("</root>");
}

}  // namespace kmr::nfe::danfe
