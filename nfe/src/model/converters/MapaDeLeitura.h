#pragma once

// The writers' layout turned around: for each element of a note, where its value goes.

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "nfe/src/model/engine/kmrXMLDataSetNFe.h"

namespace kmr::nfe {

struct CampoDoGrupo {
  TXmlDataSetNFe* grupo;
  TXmlFieldNFe* campo;
};

// One element, with either a value or children.
struct Destino {
  // Null when the layout has no such child.
  const Destino* Filho(std::string_view nome) const;

  // Whether this element goes into the same record as `anterior`, the sibling just read. A record may span several
  // siblings, as IS and IBSCBS do; the next one starts when their order starts over.
  bool ContinuaORegistroDe(const Destino& anterior) const { return repete == anterior.repete && this > &anterior; }

  std::string_view tag;
  TXmlDataSetNFe* repete = nullptr;  // the group that gets a record for each occurrence
  std::optional<CampoDoGrupo> valor;
  std::vector<CampoDoGrupo> atributos;
  std::vector<Destino> filhos;  // in document order
};

// The map of infNFe for the package, valid while `grupos` live. The groups that the package writes also take the
// fields that only other packages of its manual write. Fields and groups that the dictionary lacks are left out.
Destino MontarMapaDeLeitura(std::span<const std::unique_ptr<TXmlDataSetNFe>> grupos, TVersaoEsquema pacote);

}  // namespace kmr::nfe
