#pragma once

#include <span>
#include <string_view>

#include "nfe/src/danfe/carga/Campos.h"
#include "nfe/src/danfe/kmrNFeDanfeDados.h"

namespace kmr::nfe::danfe {

// The link of a detail dataset to its master.
struct Vinculo {
  TDataSetDanfe mestre;
  std::string_view master_fields;  // empty for "Dados", which has no master
  std::string_view index_field_names;
};

struct Tabela {
  TDataSetDanfe id;
  std::string_view nome;
  std::span<const Campo> campos;
  Vinculo vinculo = {};
  Niveis niveis = {};
};

// In the order of TDataSetDanfe.
std::span<const Tabela> TabelasDoDanfe();

}  // namespace kmr::nfe::danfe
