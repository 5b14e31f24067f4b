#pragma once

// The tables that make up the layout. Each is named after its group's letters in the tax
// authority's manual. Only the tables that another file uses are listed.

#include "nfe/src/model/writers/Leiaute.h"

namespace kmr::nfe::leiaute {

using enum TVersaoEsquema;

// Documento.cpp
Linha ConverterAuto();  // infNFe

// Item.cpp
Linha ConvPartItens();  // det

// Icms.cpp
Linha ConvPartN();  // ICMS

// Tributos.cpp
Linha ConvPartImposto();  // imposto

// Reforma.cpp
Linha ConvPartUB();       // IS and IBSCBS
Linha TotaisDaReforma();  // ISTot, IBSCBSTot and vNFTot

}  // namespace kmr::nfe::leiaute
