#pragma once

// A print dataset is described by a table with a row per field, which both defines the field and loads it.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "nfe/src/common/kmrNFeType.h"
#include "nfe/src/danfe/kmrDataSet.h"
#include "platform/xml/Xml.h"

namespace kmr::nfe::danfe {

// How the text of an element becomes the value of a field.
enum class Forma {
  kTexto,
  kTextoCortado,  // to the size of the field
  kLinhas,        // the line delimiter becomes CR
  kParagrafos,    // the line delimiter becomes CR LF
  kValor,         // FormatarValor
  kValorOuVazio,  // the same, but an absent value stays empty
  kMoeda,         // exactly two decimals; what is no number counts as zero
  kData,          // day/month/year; a bad date throws
  kVencimento,    // day/month/year, unchecked
  kDataHora,      // date and time as the clock showed them; a bad or absent one throws
};

// The layout levels at which something exists.
struct Niveis {
  constexpr bool Inclui(TVersaoManual nivel) const { return primeiro <= nivel && nivel <= ultimo; }

  TVersaoManual primeiro = TVersaoManual::vm202a;
  TVersaoManual ultimo = TVersaoManual::vm60;
};

inline constexpr Niveis kAntesDo60 = {.ultimo = TVersaoManual::vm50a};
inline constexpr Niveis kDesdeO60 = {.primeiro = TVersaoManual::vm60};

struct Campo {
  std::string_view nome;
  std::string_view grupo = {};  // the first element of this name below the source; empty for the source itself
  std::string_view tag = {};    // the first below the group; "a|b" is the first that has text; empty reads as absent
  Forma forma = Forma::kTexto;
  Niveis niveis = {};
  std::size_t tamanho = 255;  // announced to the renderer
};

// The text of the first element named `tag` below `origem`, with entities resolved; takes alternatives like Campo.
std::string Tag(platform::XmlNode origem, std::string_view tag);

void DefinirCampos(TkmrDataSet& data_set, std::span<const Campo> campos, TVersaoManual nivel = {});

// Fills the pending record from `origem`. A field whose value comes out empty keeps what it has.
void PreencherCampos(TkmrDataSet& data_set, std::span<const Campo> campos, platform::XmlNode origem,
                     std::string_view line_delimiter, TVersaoManual nivel = {});

}  // namespace kmr::nfe::danfe
