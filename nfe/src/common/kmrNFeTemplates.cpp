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

// The templates as one manual version and one state have them.
struct TkmrNFeTemplateVersaoUF {
  bool Layout310() const { return VersaoManual == TVersaoManual::vm50a; }
  std::string_view GetVersaoLayout() const { return Layout310() ? "3.10" : "4.00"; }
  std::string_view GetFormatoCNPJ() const { return Layout310() ? "<CNPJ>%s</CNPJ>" : "%s"; }

  bool Usa(Variante variante) const {
    switch (variante) {
      case Variante::kComum: return true;
      case Variante::kLayout310: return Layout310();
      case Variante::kNacional: return UF == "AN";
      case Variante::kCadastroDireto:
        return NFeData && NFeData->ServersIni &&
               NFeData->ServersIni->ReadString(NFeData->UF, "CadConsulta4Soap") == "2";
    }
    return false;
  }

  std::string Texto(const Modelo& modelo) const {
    return ReplaceEach(modelo.texto,
                       {{"{nfe}", kNFeNamespace}, {"{layout}", GetVersaoLayout()}, {"{autor}", GetFormatoCNPJ()}});
  }

  TVersaoManual VersaoManual;
  std::string_view UF;
  const TNFeData* NFeData;
};

}  // namespace

std::string TkmrNFeTemplates::LoadTemplate(TVersaoManual versao, std::string_view uf, std::string_view nome,
                                           const TNFeData* nfe_data) {
  const TkmrNFeTemplateVersaoUF provedor{versao, uf, nfe_data};
  for (const Modelo& modelo : Modelos()) {
    if (SameText(modelo.nome, nome) && provedor.Usa(modelo.variante)) return provedor.Texto(modelo);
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
