#pragma once

// How a save reaches the business rules, which themselves depend on the model.

#include <string_view>

#include "nfe/src/common/kmrNFeType.h"

namespace kmr::nfe {

class TkmrNFeCustomDataSet;

struct PedidoDeRegras {
  TkmrNFeCustomDataSet& nota;
  TTipoRegraKind tipo;
  TVersaoEsquema versao_esquema;
  std::string_view excecoes;  // the ids of the rules to skip
};

// Runs the rules that the request selects, and throws EkmrNFeRuleException at the first that fails.
// Defined in nfe/src/rules: the linker joins the two, so there is nothing to install at start-up.
void AplicarRegrasNegocio(const PedidoDeRegras& pedido);

}  // namespace kmr::nfe
