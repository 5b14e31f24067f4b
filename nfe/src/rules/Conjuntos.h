#pragma once

// Which rules run, and in which order. Each call makes new ones, without a note.

#include <memory>
#include <vector>

#include "nfe/src/common/kmrNFeType.h"
#include "nfe/src/rules/kmrNFeRules.h"

namespace kmr::nfe {

using ListaDeRegras = std::vector<std::unique_ptr<TkmrNFeRule>>;

ListaDeRegras CriarRegrasDePreenchimento();

// The set of the package's manual. Manuals 3.0 and 6.0 have none.
ListaDeRegras CriarRegrasOficiais(TVersaoEsquema pacote);

}  // namespace kmr::nfe
