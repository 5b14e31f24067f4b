#pragma once

// The item groups of the tax-reform events: how each is named in a dataset or TX2 text, and how it is written.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nfe/src/events/kinds/Dados.h"

namespace kmr::nfe::eventos {

// All cut, never round, and throw platform::EConvertError on a value with more than one separator. They differ on
// what is missing: the first writes zeros for an empty value or integer part, the second leaves the integer part
// empty, and the third leaves an empty fraction too.
std::string FormatarDecimal(std::string_view valor, int casas);
std::string FormatarDecimalSimples(std::string_view valor, int casas);
std::string FormatarValorCredito(std::string_view valor, int casas = 2);

struct CampoDeItem {
  std::string_view nome;
  int casas = 0;  // none for a text
};

// A stretch of an item's XML, with a hole for each field. An optional one is left out when its first field is blank.
struct Trecho {
  std::string_view xml;
  std::vector<CampoDeItem> campos;
  bool opcional = false;
};

struct Grupo {
  std::vector<std::string_view> Campos() const;
  std::string Montar(const Item& item) const;

  std::string_view codigo;       // of its kind of event
  std::string_view bloco;        // what the value of INCLUIRPARTE contains
  bool exige_documento = false;  // the block's name is shared, so Documento must be exactly "E" and the code
  std::string (*formatar)(std::string_view, int) = FormatarDecimal;
  std::vector<Trecho> trechos;
};

// In the order in which TX2 blocks are tried.
std::span<const Grupo> Grupos();

// Null for a kind that has none.
const Grupo* GrupoDoEvento(std::string_view codigo);

}  // namespace kmr::nfe::eventos
