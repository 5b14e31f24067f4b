/*
 * Finds a message skeleton by name and fits it to a manual version and a state. LoadTemplate
 * searches the list that Modelos builds once, picks one of the template's forms through Forma and
 * has Texto fill the holes in braces. The %s holes stay for the caller to format.
 */
#include "nfe/src/common/kmrNFeTemplates.h"

#include "nfe/src/common/kmrNFeData.h"
#include "nfe/src/common/templates/Modelo.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace kmr::nfe {

using namespace platform;
using templates::Modelo;

namespace {

// Built at the first call, which the language makes thread-safe, and kept to the end of the
// program, so the names that Nomes gives out stay valid.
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

  // Without data or a server table the answer is no, which leaves the usual form.
  bool CadastroDireto() const {
    return NFeData && NFeData->ServersIni && NFeData->ServersIni->ReadString(NFeData->UF, "CadConsulta4Soap") == "2";
  }

  // The layout is tested first: in 3.10 the state plays no part, and a template without a 3.10
  // text gives its general one. In 4.00 an empty national or direct form falls through to the next
  // choice.
  const std::string& Forma(const Modelo& modelo) const {
    if (Layout310()) return modelo.layout310.empty() ? modelo.texto : modelo.layout310;
    if (UF == "AN" && !modelo.nacional.empty()) return modelo.nacional;
    if (CadastroDireto() && !modelo.direto.empty()) return modelo.direto;
    return modelo.texto;
  }

  std::string Texto(const Modelo& modelo) const {
    return ReplaceEach(Forma(modelo),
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
    if (SameText(modelo.nome, nome)) return provedor.Texto(modelo);
  }
  return {};
}

std::vector<std::string_view> TkmrNFeTemplates::Nomes() {
  std::vector<std::string_view> nomes;
  for (const Modelo& modelo : Modelos()) nomes.push_back(modelo.nome);
  return nomes;
}

}  // namespace kmr::nfe
