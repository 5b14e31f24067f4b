/*
 * Gives each package a type of its own that differs from the others only in the package it hands
 * to the common base. CriarEscritor serves code that learns the package at run time, and the
 * aliases serve code that names it at compile time. Either way a dictionary must be set before a
 * note can be saved. A new package is within reach of CriarEscritor once kTotalVersoesEsquema
 * covers its number; an alias is needed only by code that wants the name.
 */
#pragma once

// The writer class of each schema package. What a package writes is in the rows of tabelas/, not in its class.

#include <memory>

#include "nfe/src/model/writers/kmrNFeCustomDataSet.h"

namespace kmr::nfe {

// A writer of the package's class, still without a dictionary.
std::unique_ptr<TkmrNFeCustomDataSet> CriarEscritor(TVersaoEsquema pacote);

// Adds no state and overrides nothing, so a writer can be handled entirely through the base class,
// whose virtual destructor allows deleting it there.
template <TVersaoEsquema Pacote>
class TkmrDS final : public TkmrNFeCustomDataSet {
 public:
  // The base constructor is protected, which makes this the way to create a writer. The package is
  // fixed here, before CriarDataSets asks the layout for that package's groups.
  TkmrDS() : TkmrNFeCustomDataSet(Pacote) {}
};

using TkmrDS_pl005a = TkmrDS<TVersaoEsquema::pl_005a>;
using TkmrDS_pl005b = TkmrDS<TVersaoEsquema::pl_005b>;
using TkmrDS_pl005c = TkmrDS<TVersaoEsquema::pl_005c>;
using TkmrDS_pl005d = TkmrDS<TVersaoEsquema::pl_005d>;
using TkmrDS_pl005f = TkmrDS<TVersaoEsquema::pl_005f>;
using TkmrDS_pl006e = TkmrDS<TVersaoEsquema::pl_006e>;
using TkmrDS_pl006f = TkmrDS<TVersaoEsquema::pl_006f>;
using TkmrDS_pl006g = TkmrDS<TVersaoEsquema::pl_006g>;
using TkmrDS_pl006i = TkmrDS<TVersaoEsquema::pl_006i>;
using TkmrDS_pl006j = TkmrDS<TVersaoEsquema::pl_006j>;
using TkmrDS_pl006m = TkmrDS<TVersaoEsquema::pl_006m>;
using TkmrDS_pl006n = TkmrDS<TVersaoEsquema::pl_006n>;
using TkmrDS_pl006p = TkmrDS<TVersaoEsquema::pl_006p>;
using TkmrDS_pl006q = TkmrDS<TVersaoEsquema::pl_006q>;
using TkmrDS_pl006r = TkmrDS<TVersaoEsquema::pl_006r>;
using TkmrDS_pl006s = TkmrDS<TVersaoEsquema::pl_006s>;
using TkmrDS_pl006t = TkmrDS<TVersaoEsquema::pl_006t>;
using TkmrDS_pl006u = TkmrDS<TVersaoEsquema::pl_006u>;
using TkmrDS_pl006v = TkmrDS<TVersaoEsquema::pl_006v>;
using TkmrDS_pl008a = TkmrDS<TVersaoEsquema::pl_008a>;
using TkmrDS_pl008b = TkmrDS<TVersaoEsquema::pl_008b>;
using TkmrDS_pl008c = TkmrDS<TVersaoEsquema::pl_008c>;
using TkmrDS_pl008d = TkmrDS<TVersaoEsquema::pl_008d>;
using TkmrDS_pl008e = TkmrDS<TVersaoEsquema::pl_008e>;
using TkmrDS_pl008f = TkmrDS<TVersaoEsquema::pl_008f>;
using TkmrDS_pl008g = TkmrDS<TVersaoEsquema::pl_008g>;
using TkmrDS_pl008h = TkmrDS<TVersaoEsquema::pl_008h>;
using TkmrDS_pl008i = TkmrDS<TVersaoEsquema::pl_008i>;
using TkmrDS_pl008i1 = TkmrDS<TVersaoEsquema::pl_008i1>;
using TkmrDS_pl008i2 = TkmrDS<TVersaoEsquema::pl_008i2>;
using TkmrDS_pl009 = TkmrDS<TVersaoEsquema::pl_009>;
using TkmrDS_pl009g = TkmrDS<TVersaoEsquema::pl_009g>;
using TkmrDS_pl009i = TkmrDS<TVersaoEsquema::pl_009i>;
using TkmrDS_pl009j = TkmrDS<TVersaoEsquema::pl_009j>;
using TkmrDS_pl009k = TkmrDS<TVersaoEsquema::pl_009k>;
using TkmrDS_pl009m = TkmrDS<TVersaoEsquema::pl_009m>;
using TkmrDS_pl009n = TkmrDS<TVersaoEsquema::pl_009n>;
using TkmrDS_pl009o = TkmrDS<TVersaoEsquema::pl_009o>;
using TkmrDS_pl009p = TkmrDS<TVersaoEsquema::pl_009p>;
using TkmrDS_pl009q = TkmrDS<TVersaoEsquema::pl_009q>;
using TkmrDS_pl010a = TkmrDS<TVersaoEsquema::pl_010a>;
using TkmrDS_pl010b = TkmrDS<TVersaoEsquema::pl_010b>;
using TkmrDS_pl010c = TkmrDS<TVersaoEsquema::pl_010c>;

}  // namespace kmr::nfe
