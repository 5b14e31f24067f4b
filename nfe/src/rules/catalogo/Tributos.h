#pragma once

// The rules of an item's IPI, PIS, COFINS and ISSQN.

#include "nfe/src/rules/Formas.h"

namespace kmr::nfe::regras {

// The IPI situation is that of the entry or of the exit, and its legal framing starts with another digit.
template <Literal entrada, Literal saida, Literal digito>
bool EnquadramentoErrado(const TkmrNFeRule& regra) {
  return Igual<"CST_O09", entrada, saida>(regra) && !ComecaCom<"cEnq_O06", digito>(regra);
}

using TkmrNFeGO09_10 = RejeitaItemSe<Alguma<EnquadramentoErrado<"02", "52", "3">, EnquadramentoErrado<"04", "54", "0">,
                                            EnquadramentoErrado<"05", "55", "1">>>;
using TkmrNFeGQ01_2 =
    RejeitaItemSe<Vazio<"CST_Q06", "CST_Q02", "vBC_Q07", "pPIS_Q08", "vPIS_Q09", "qBCProd_Q10", "vAliqProd_Q11">>;
using TkmrNFeGS01_2 =
    RejeitaItemSe<Vazio<"CST_S06", "vBC_S07", "pCOFINS_S08", "qBCProd_S09", "vAliqProd_S10", "vCOFINS_S11">>;
using TkmrNFeGU01 = RejeitaItemSe<Informado<"U">, Vazio<"IM_C19">>;
using TkmrNFeGU05 = RejeitaItemSe<Preenchido<"cMunFG_U05">, MunicipioInvalido<"cMunFG_U05">>;
using TkmrNFeGU05_10 =
    RejeitaItemSe<Preenchido<"cMunFG_U05">, MunicipioInvalido<"cMunFG_U05">, Nao<DestinatarioNoExterior>>;
using TkmrNFeU14_10_NT015_002 = RejeitaItemSe<Preenchido<"cMun_U14">, MunicipioInvalido<"cMun_U14">>;

}  // namespace kmr::nfe::regras
