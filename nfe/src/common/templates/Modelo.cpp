#include "nfe/src/common/templates/Modelo.h"

#include "nfe/src/common/utils/Texto.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe::templates {

using namespace platform;

std::string Raiz(std::string_view nome, std::string_view versao, std::string_view conteudo) {
  return Concat("<", nome, R"( xmlns="{nfe}" versao=")", versao, "\">", conteudo, "</", nome, ">");
}

std::string Campos(std::string_view lista) {
  std::string xml;
  for (const std::string_view campo : Split(lista, " ")) {
    const std::vector<std::string_view> partes = Split(campo, "=");
    xml += IsLettersAndDigits(partes[0]) ? MontarTag(partes[0], partes.size() > 1 ? partes[1] : "%s") : campo;
  }
  return xml;
}

}  // namespace kmr::nfe::templates
