#pragma once

// The kinds of line in an audit's answers. But for the note's label, a match starts at the line feed before its line
// and takes the carriage return that ends it.

#include "platform/runtime/Regex.h"

namespace kmr::service {

struct TLinhasDaAuditoria {
  platform::Regex nota{"Nota NFe.*[0-9]*"};
  platform::Regex titulo{"Nota .*[0-9]"};
  platform::Regex valida{R"(\n.*XML Válido.*)"};
  platform::Regex rejeicao{R"(\nRejeição.*)"};
  platform::Regex alerta{R"(\nAlerta.*)"};
  platform::Regex regra{R"(\nRegra de Validação.*)"};
  platform::Regex assinatura{R"(\n.*Assinatura inválida*)"};
  platform::Regex esquema{R"(\nFalha de Esquema:)"};
};

inline const TLinhasDaAuditoria& LinhasDaAuditoria() {
  static const TLinhasDaAuditoria kLinhas;
  return kLinhas;
}

}  // namespace kmr::service
