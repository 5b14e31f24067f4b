#pragma once

// All that the service asks of the NF-e component. Each call makes a component of its own, for the state "PR" and the
// folder "Templates" beside the host program, and lets its failures pass.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nfe/src/common/kmrNFeType.h"
#include "nfe/src/component/kmrNFe.h"
#include "nfe/src/model/writers/Corte.h"
#include "platform/xml/Xml.h"

namespace kmr::service {

struct TConversao {
  nfe::TLayoutConvKind layout;
  nfe::TVersaoManual manual;
  nfe::TVersaoEsquema esquema;
  bool exportacao = false;
  std::string diretorio_esquemas;
  std::string nome_certificado;
};

// Both give the signed notes one after the other, of a lot of any size. The text is never taken for the name of a file.
// The values that the conversion cut to fit their fields go to `cortes`, when given, and what is wrong with one note's
// identification goes to `falhas`, as TkmrNFe::AssinarNota says. A signed note of XML keeps the infNFeSupl that it had.
std::string ConverterEAssinar(std::string_view texto, const TConversao& conversao,
                              std::vector<nfe::TCorte>* cortes = nullptr,
                              std::vector<nfe::TFalhaDaNota>* falhas = nullptr);
std::string AssinarXml(std::string_view xml, std::string_view nome_certificado,
                       std::vector<nfe::TFalhaDaNota>* falhas = nullptr);
// The notes of the tree as NotasComoEscritas gives them.
std::optional<std::string> AssinarComoEscritas(const platform::XmlDocument& arvore, std::string_view nome_certificado,
                                               std::vector<nfe::TFalhaDaNota>& falhas);

}  // namespace kmr::service
