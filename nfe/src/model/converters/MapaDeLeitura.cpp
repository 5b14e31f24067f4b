/*
 * Turns the writers' layout rows into a tree of Destino nodes that says, for each element, which
 * field takes its value. Montador first indexes the groups and fields that may be read, then walks
 * the rows, and each row type decides whether it adds an element, adds fields or just passes its
 * children up. MontarMapaDeLeitura walks the same rows twice, for the package itself and then for
 * the packages of its manual, and both walks merge into one tree by tag.
 */
#include "nfe/src/model/converters/MapaDeLeitura.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/model/writers/Leiaute.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {
namespace {

using leiaute::Linha;
using leiaute::Pacotes;
using Tipo = Linha::Tipo;

// Tries each ordinal from 0 up to kTotalVersoesEsquema, so the enum's values must run without gaps
// for the union to be complete.
Pacotes DoMesmoManual(TVersaoEsquema pacote) {
  Pacotes pacotes = leiaute::Em(pacote);
  for (int ordinal = 0; ordinal < kTotalVersoesEsquema; ++ordinal) {
    const auto outro = static_cast<TVersaoEsquema>(ordinal);
    if (VersaoEsquemaToVersaoManual(outro) == VersaoEsquemaToVersaoManual(pacote))
      pacotes = pacotes | leiaute::Em(outro);
  }
  return pacotes;
}

// Merges rows of the layout into a map. Conditions and alternatives do not matter here: the document has already
// chosen among them. Where two rows claim one element, the first keeps it.
class Montador {
 public:
  Montador(std::span<const std::unique_ptr<TXmlDataSetNFe>> grupos, TVersaoEsquema pacote) {
    std::unordered_set<std::string_view> lidos = GruposLidos(pacote);
    for (const auto& grupo : grupos) {
      // A group left out here is missing from both indexes, so the second, wider walk cannot bring
      // its fields in. Since emplace keeps the first entry of a name, the order of `grupos`
      // settles duplicates.
      if (!lidos.contains(grupo->Name())) continue;
      grupos_.emplace(grupo->Name(), grupo.get());
      for (TXmlFieldNFe* campo : grupo->Campos()) campos_.emplace(campo->FieldName(), CampoDoGrupo{grupo.get(), campo});
    }
  }

  // Adds to `pai` the children of `linha` that hold for some of the packages. `repete` is the group of the nearest
  // ParaCada, up to the first element inside it.
  void JuntarFilhas(const Linha& linha, Pacotes pacotes, Destino& pai, TXmlDataSetNFe* repete) const {
    for (const Linha& filha : linha.filhas) {
      // The packages narrow on the way down: a row nested under a parent counts just for those
      // that both rows share.
      if (const Pacotes comuns = pacotes & filha.pacotes; !comuns.Vazio()) Juntar(filha, comuns, pai, repete);
    }
  }

 private:
  static void AnotarRepetidos(const Linha& linha, TVersaoEsquema pacote, std::unordered_set<std::string_view>& nomes) {
    if (!linha.pacotes.Contem(pacote)) return;
    if (linha.tipo == Tipo::ParaCada) nomes.insert(linha.grupo.texto);
    for (const Linha& filha : linha.filhas) AnotarRepetidos(filha, pacote, nomes);
  }

  // Those that the package opens or walks, and the presumed credits, which are read under any package.
  static std::unordered_set<std::string_view> GruposLidos(TVersaoEsquema pacote) {
    std::unordered_set<std::string_view> nomes = {"I05G"};
    for (std::string_view nome : leiaute::GruposDaNota(pacote)) nomes.insert(nome);
    for (std::string_view nome : leiaute::GruposDoItem(pacote)) nomes.insert(nome);
    AnotarRepetidos(leiaute::DocumentoNFe().inf_nfe, pacote, nomes);
    return nomes;
  }

  // The reference points into the vector `pai.filhos`, so adding another child to the same parent
  // may invalidate it. A child that exists already keeps the `repete` it was created with.
  static Destino& Filho(Destino& pai, std::string_view tag, TXmlDataSetNFe* repete) {
    const auto filho = std::ranges::find(pai.filhos, tag, &Destino::tag);
    if (filho != pai.filhos.end()) return *filho;
    Destino& novo = pai.filhos.emplace_back();
    novo.tag = tag;
    novo.repete = repete;
    return novo;
  }

  static void JuntarCampo(CampoDoGrupo campo, Destino& pai, TXmlDataSetNFe* repete) {
    Destino& filho = Filho(pai, campo.campo->Tag(), repete);
    if (!filho.valor) filho.valor = campo;
  }

  void Juntar(const Linha& linha, Pacotes pacotes, Destino& pai, TXmlDataSetNFe* repete) const {
    switch (linha.tipo) {
      case Tipo::Campos:
        for (const CampoDoGrupo& campo : CamposDe(linha)) JuntarCampo(campo, pai, repete);
        break;
      case Tipo::GrupoInteiro: JuntarGrupoInteiro(linha, pai, repete); break;
      case Tipo::Elemento:
      case Tipo::Sempre: {
        Destino& elemento = Filho(pai, linha.tag, repete);
        elemento.atributos = CamposDe(linha);
        // Passes null because what lies deeper belongs to the record that this element opens or
        // continues; marking it too would start a record for each inner element.
        JuntarFilhas(linha, pacotes, elemento, nullptr);
        break;
      }
      case Tipo::ParaCada:
        // The row has no element of its own, so its children land in `pai`, marked with the group.
        // When the group is not indexed, the whole branch is dropped.
        if (TXmlDataSetNFe* grupo = GrupoDe(linha)) JuntarFilhas(linha, pacotes, pai, grupo);
        break;
      default: JuntarFilhas(linha, pacotes, pai, repete);
    }
  }

  void JuntarGrupoInteiro(const Linha& linha, Destino& pai, TXmlDataSetNFe* repete) const {
    TXmlDataSetNFe* grupo = GrupoDe(linha);
    if (grupo == nullptr) return;
    const bool tem_tag = !linha.tag.empty();
    Destino& elemento = tem_tag ? Filho(pai, linha.tag, repete) : pai;
    for (TXmlFieldNFe* campo : grupo->Campos()) {
      // With a tag, the wrapping element carries `repete` and its fields do not. Without one, the
      // fields are direct children of `pai`, and each has to carry it.
      if (campo->Visible) JuntarCampo({grupo, campo}, elemento, tem_tag ? nullptr : repete);
    }
  }

  std::vector<CampoDoGrupo> CamposDe(const Linha& linha) const {
    std::vector<CampoDoGrupo> campos;
    for (const leiaute::Nome& nome : linha.campos) {
      if (const auto campo = campos_.find(nome.texto); campo != campos_.end()) campos.push_back(campo->second);
    }
    return campos;
  }

  TXmlDataSetNFe* GrupoDe(const Linha& linha) const {
    const auto grupo = grupos_.find(linha.grupo.texto);
    return grupo != grupos_.end() ? grupo->second : nullptr;
  }

  std::unordered_map<std::string_view, TXmlDataSetNFe*> grupos_;
  std::unordered_map<std::string_view, CampoDoGrupo, platform::TextHash, platform::TextEqual> campos_;
};

}  // namespace

const Destino* Destino::Filho(std::string_view nome) const {
  const auto filho = std::ranges::find(filhos, nome, &Destino::tag);
  // Points into `filhos` rather than at a copy, because ContinuaORegistroDe compares the addresses
  // of siblings.
  return filho != filhos.end() ? &*filho : nullptr;
}

Destino MontarMapaDeLeitura(std::span<const std::unique_ptr<TXmlDataSetNFe>> grupos, TVersaoEsquema pacote) {
  const Linha& inf_nfe = leiaute::DocumentoNFe().inf_nfe;
  const Montador montador(grupos, pacote);
  Destino mapa;
  // The package's own rows go first, so that they claim their elements and set the order of the
  // siblings. The second walk then fills in values still lacking and appends new elements after
  // them.
  montador.JuntarFilhas(inf_nfe, leiaute::Em(pacote), mapa, nullptr);
  montador.JuntarFilhas(inf_nfe, DoMesmoManual(pacote), mapa, nullptr);
  return mapa;
}

}  // namespace kmr::nfe
