/*
 * Computes the totals that need more than one sum over the items, as conditions for the rejection
 * rules. Expected values are built from the item sums or from the other totals, then compared with
 * the declared total, either to the cent or within a tolerance.
 */
#include "nfe/src/rules/catalogo/Totais.h"

#include "platform/runtime/Numbers.h"

namespace kmr::nfe::regras {
namespace {

// Rounding first hides binary noise: 0.1 + 0.2 and 0.3 both give 30.
bool MesmosCentavos(double valor, double outro) { return platform::Round(valor * 100) == platform::Round(outro * 100); }

template <Literal grupo, Literal campo>
bool TemCampo(const TkmrNFeRule& regra) {
  return regra.DataSet->FindDataSet(grupo).FindField(campo) != nullptr;
}

}  // namespace

bool FreteDifereEmCentavos(const TkmrNFeRule& regra) {
  const double soma = SomaDosItens<Valor<"vFrete_I15">>(regra);
  return !MesmosCentavos(soma, regra.LerValor("vFrete_W08"));
}

double TotalDaNota(const TkmrNFeRule& regra) {
  double total = regra.LerValor("vProd_W07");
  // A new vehicle billed straight to the consumer has the substitution in its price.
  if (Diferente<"tpOp_J02", "2">(regra)) total += regra.LerValor("vST_W06");
  // Services are added apart because vProd_W07 is checked against the ICMS items only.
  for (std::string_view parcela : {"vFrete_W08", "vSeg_W09", "vOutro_W15", "vII_W11", "vIPI_W12", "vServ_W18"}) {
    total += regra.LerValor(parcela);
  }
  return total - regra.LerValor("vDesc_W10");
}

bool TotalDesoneradoErrado(const TkmrNFeRule& regra) {
  const double bruto = TotalDaNota(regra);
  const double liquido = bruto - regra.LerValor("vICMSDeson_W04a");
  const double informado = regra.LerValor("vNF_W16");
  return !MesmosCentavos(bruto, informado) && ForaDaTolerancia(liquido, informado, kUmReal);
}

bool TributosAproximadosErrados(const TkmrNFeRule& regra) {
  const double soma = SomaDosItens<Valor<"vTotTrib_M02">, TemCampo<"M", "vTotTrib_M02">>(regra);
  return regra.Procurar("W", [&] {
    // TemCampo comes first because reading a missing field throws. Without a filled total, a
    // positive item sum is an error.
    const bool tem_total = Todas<TemCampo<"W", "vTotTrib_W16a">, Preenchido<"vTotTrib_W16a">>(regra);
    return tem_total ? ForaDaTolerancia(soma, regra.LerValor("vTotTrib_W16a"), kUmReal) : soma > 0;
  });
}

}  // namespace kmr::nfe::regras
