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
using AplicadorDeRegras = void (*)(const PedidoDeRegras& pedido);

// Sets the routine for the whole process, and gives the one that it replaces. Safe from any thread.
AplicadorDeRegras InstalarRegrasDeNegocio(AplicadorDeRegras aplicador);

// Throws EkmrNFeException when no routine is installed, so that a note is never taken for checked.
void AplicarRegrasNegocio(const PedidoDeRegras& pedido);

}  // namespace kmr::nfe
