#pragma once

#include <string_view>

#include "nfe/src/model/engine/kmrNFeDataSets.h"
#include "platform/runtime/DateTime.h"

namespace kmr::test {

// The time, in Brasília, of the sale below.
inline constexpr platform::DateTimeFields kSaleTime{.year = 2017, .month = 3, .day = 10, .hour = 9};

// Gives the component a package and the shipped dictionary of its manual.
void UsePackage(nfe::TkmrNFeDataSets& datasets, nfe::TVersaoEsquema package);

// Fills in, without saving it, a sale within São Paulo that breaks no business rule of manuals 4.0 to 5.0a. Each item
// costs 100.00, with 18.00 of ICMS. `changes` are words that are applied afterwards, in order:
//
//   serie_B07=890   sets a field; that of an item, in every item
//   +NREF           opens a record of a group
//   2:CFOP_I08=1102 does either in the second item alone
void FillSale(nfe::TkmrNFeDataSets& datasets, std::string_view changes = {}, int items = 3);

}  // namespace kmr::test
