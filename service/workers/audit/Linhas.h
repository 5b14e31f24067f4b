#pragma once

// The kinds of line in an audit's answers; ResultadoDoLote.h tells a note's label. But for the title, a match starts at
// the line feed before its line and takes the carriage return that ends it. Only the start of a line tells its kind:
// the rest may quote anything.

#include "platform/runtime/Regex.h"

namespace kmr::service {

struct TLinhasDaAuditoria {
  platform::Regex titulo{"Nota .*[0-9]"};
  platform::Regex valida{R"(\n(?:VALID&kmrDlmt;)?XML Válido.*)"};
  platform::Regex rejeicao{R"(\nRejeição.*)"};
  platform::Regex alerta{R"(\nAlerta.*)"};
  platform::Regex regra{R"(\nRegra de Validação.*)"};
  platform::Regex assinatura{R"(\nAssinatura inválida)"};
  platform::Regex esquema{R"(\nFalha de Esquema:)"};
};

inline const TLinhasDaAuditoria& LinhasDaAuditoria() {
  static const TLinhasDaAuditoria kLinhas;
  return kLinhas;
}

}  // namespace kmr::service
