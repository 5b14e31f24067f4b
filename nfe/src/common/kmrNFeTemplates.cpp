#include "nfe/src/common/kmrNFeTemplates.h"

#include "nfe/src/common/kmrNFeData.h"
#include "nfe/src/common/templates/Modelo.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace kmr::nfe {

using namespace platform;
using templates::Modelo;
using templates::Variante;

namespace {

const std::vector<Modelo>& Modelos() {
  static const std::vector<Modelo> modelos = [] {
    std::vector<Modelo> todos;
    for (const auto& grupo : {templates::Mensagens(), templates::Eventos(), templates::Envelopes()}) {
      todos.insert(todos.end(), grupo.begin(), grupo.end());
    }
    return todos;
  }();
  return modelos;
}

bool Vale(Variante variante, bool layout_310, std::string_view uf, const TNFeData* dados) {
  switch (variante) {
    case Variante::kComum: return true;
    case Variante::kLayout310: return layout_310;
    case Variante::kNacional: return uf == "AN";
    case Variante::kCadastroDireto:
      return dados && dados->ServersIni && dados->ServersIni->ReadString(dados->UF, "CadConsulta4Soap") == "2";
  }
  return false;
}

}  // namespace

std::string TkmrNFeTemplates::LoadTemplate(TVersaoManual versao, std::string_view uf, std::string_view nome,
                                           const TNFeData* nfe_data) {
  const bool layout_310 = versao == TVersaoManual::vm50a;
  for (const Modelo& modelo : Modelos()) {
    if (!SameText(modelo.nome, nome) || !Vale(modelo.variante, layout_310, uf, nfe_data)) continue;
    return ReplaceEach(modelo.texto, {{"{nfe}", kNFeNamespace},
                                      {"{layout}", layout_310 ? "3.10" : "4.00"},
                                      {"{autor}", layout_310 ? "<CNPJ>%s</CNPJ>" : "%s"}});
  }
  return {};
}

std::vector<std::string_view> TkmrNFeTemplates::Nomes() {
  std::vector<std::string_view> nomes;
  for (const Modelo& modelo : Modelos()) {
    if (modelo.variante == Variante::kComum) nomes.push_back(modelo.nome);
  }
  return nomes;
}

}  // namespace kmr::nfe
