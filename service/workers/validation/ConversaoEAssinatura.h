#pragma once

// All that the service asks of the NF-e component. Each call makes a component of its own, for the state "PR" and the
// folder "Templates" beside the host program, and lets its failures pass.

#include <string>
#include <string_view>

#include "nfe/src/common/kmrNFeType.h"

namespace kmr::service {

struct TConversao {
  nfe::TLayoutConvKind layout;
  nfe::TVersaoManual manual;
  nfe::TVersaoEsquema esquema;
  bool exportacao = false;
  std::string diretorio_esquemas;
  std::string nome_certificado;
};

// Both give the signed notes one after the other. The text is never taken for the name of a file.
std::string ConverterEAssinar(std::string_view texto, const TConversao& conversao);
std::string AssinarXml(std::string_view xml, std::string_view nome_certificado);

}  // namespace kmr::service
