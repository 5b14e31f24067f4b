#pragma once

// The rules that compare the totals of a note with its items.

#include "nfe/src/rules/Formas.h"

namespace kmr::nfe::regras {

// The total must be the sum of a field over the items that meet the conditions.
template <Tolerancia tolerancia, Literal total, Literal parcela, Condicao... condicoes>
using Total = RejeitaSe<Difere<SomaDosItens<Valor<parcela>, condicoes...>, total, tolerancia>>;

inline constexpr Condicao ComIcms = Preenchido<"orig_N11">;
inline constexpr Condicao ComIssqn = Preenchido<"vISSQN_U04">;

// --- Manual 4.0

using TkmrNFeGW03 = Total<kUmReal, "vBC_W03", "vBC_N15", Diferente<"CST_N12", "51">>;
using TkmrNFeGW04 = Total<kUmReal, "vICMS_W04", "vICMS_N17", Diferente<"CST_N12", "40", "41", "50", "51">>;
using TkmrNFeGW05 = Total<kUmReal, "vBCST_W05", "vBCST_N21">;
using TkmrNFeGW06 = Total<kUmReal, "vST_W06", "vICMSST_N23">;
using TkmrNFeGW07 = Total<kUmReal, "vProd_W07", "vProd_I11", Igual<"indTot_I17b", "1">, ComIcms>;
using TkmrNFeGW08 = Total<kUmReal, "vFrete_W08", "vFrete_I15">;
using TkmrNFeGW09 = Total<kUmReal, "vSeg_W09", "vSeg_I16">;
using TkmrNFeGW10 = Total<kUmReal, "vDesc_W10", "vDesc_I17">;
using TkmrNFeGW11 = Total<kUmReal, "vII_W11", "vII_P04">;
using TkmrNFeGW12 = Total<kUmReal, "vIPI_W12", "vIPI_O14">;
using TkmrNFeGW13 = Total<kUmReal, "vPIS_W13", "vPIS_Q09", ComIcms>;
using TkmrNFeGW14 = Total<kUmReal, "vCOFINS_W14", "vCOFINS_S11", ComIcms>;
using TkmrNFeGW15 = Total<kUmReal, "vOutro_W15", "vOutro_I17a">;
using TkmrNFeGW18 = Total<kUmReal, "vServ_W18", "vProd_I11", ComIssqn>;
using TkmrNFeGW19 = Total<kUmReal, "vBC_W19", "vBC_U02">;
using TkmrNFeGW20 = Total<kUmReal, "vISS_W20", "vISSQN_U04">;
using TkmrNFeGW21 = Total<kUmReal, "vPIS_W21", "vPIS_Q09", ComIssqn>;
using TkmrNFeGW22 = Total<kUmReal, "vCOFINS_W22", "vCOFINS_S11", ComIssqn>;

// --- The same from manual 5.0 on, with less tolerance

bool FreteDifereEmCentavos(const TkmrNFeRule& regra);

using TkmrNFeGW03_NT003_2012 = Total<kMeioReal, "vBC_W03", "vBC_N15", Diferente<"CST_N12", "51">>;
using TkmrNFeGW04_NT003_2012 = Total<kMeioReal, "vICMS_W04", "vICMS_N17", Diferente<"CST_N12", "40", "41", "50", "51">>;
using TkmrNFeGW05_NT003_2012 = Total<kMeioReal, "vBCST_W05", "vBCST_N21">;
using TkmrNFeGW06_NT003_2012 = Total<kMeioReal, "vST_W06", "vICMSST_N23">;
using TkmrNFeGW07_NT003_2012 = Total<kMeioReal, "vProd_W07", "vProd_I11", Igual<"indTot_I17b", "1">, ComIcms>;
using TkmrNFeGW08_NT003_2012 = RejeitaSe<FreteDifereEmCentavos>;
using TkmrNFeGW09_NT003_2012 = Total<kMeioReal, "vSeg_W09", "vSeg_I16">;
using TkmrNFeGW10_NT003_2012 = Total<kMeioReal, "vDesc_W10", "vDesc_I17">;
using TkmrNFeGW11_NT003_2012 = Total<kMeioReal, "vII_W11", "vII_P04">;
using TkmrNFeGW12_NT003_2012 = Total<kMeioReal, "vIPI_W12", "vIPI_O14">;
using TkmrNFeGW13_NT003_2012 = Total<kMeioReal, "vPIS_W13", "vPIS_Q09", ComIcms>;
using TkmrNFeGW14_NT003_2012 = Total<kMeioReal, "vCOFINS_W14", "vCOFINS_S11", ComIcms>;
using TkmrNFeGW15_NT003_2012 = Total<kMeioReal, "vOutro_W15", "vOutro_I17a">;
using TkmrNFeGW18_NT003_2012 = Total<kMeioReal, "vServ_W18", "vProd_I11", ComIssqn>;
using TkmrNFeGW19_NT003_2012 = Total<kMeioReal, "vBC_W19", "vBC_U02">;
using TkmrNFeGW20_NT003_2012 = Total<kMeioReal, "vISS_W20", "vISSQN_U04">;
using TkmrNFeGW21_NT003_2012 = Total<kMeioReal, "vPIS_W21", "vPIS_Q09", ComIssqn>;
using TkmrNFeGW22_NT003_2012 = Total<kMeioReal, "vCOFINS_W22", "vCOFINS_S11", ComIssqn>;

// --- ICMS relief

inline constexpr Condicao Desoneravel = Igual<"CST_N12", "20", "30", "40", "70", "90">;

using TkmrNFeGW04a =
    RejeitaSe<AlgumItem<Desoneravel>,
              Difere<SomaDosItens<Valor<"vICMSDeson_N27a">, Desoneravel>, "vICMSDeson_W04a", kMeioReal>>;

// --- The total of the note. The CFOP and the vehicle are those of the current item, which in a run is the last.

double TotalDaNota(const TkmrNFeRule& regra);
// The relief is to be subtracted, but a total that keeps it passes when it is right to the cent.
bool TotalDesoneradoErrado(const TkmrNFeRule& regra);

using TkmrNFeGW16_NT003_2012 = RejeitaSe<Saida, Difere<TotalDaNota, "vNF_W16", kMeioReal>>;
using TkmrNFeGW16_NT005_2013 = RejeitaSe<Saida, Nao<ComecaCom<kCfop, "3">>, TotalDesoneradoErrado>;

// --- Optional totals

// A dictionary may lack the two fields.
bool TributosAproximadosErrados(const TkmrNFeRule& regra);

// Nothing is compared when the items sum to 0 or the total is empty.
template <Literal total, Literal parcela>
bool TotalOpcionalErrado(const TkmrNFeRule& regra) {
  const double soma = SomaDosItens<Valor<parcela>>(regra);
  return soma != 0 && Preenchido<total>(regra) && ForaDaTolerancia(soma, regra.LerValor(total), kUmReal);
}

using TkmrNFeGW16b_NT003_2013 = RejeitaSe<TributosAproximadosErrados>;
using TkmrNFeGW16a = RejeitaSe<TotalOpcionalErrado<"vTotTrib_W16a", "vTotTrib_M02">>;
using TkmrNFeGW22b = RejeitaSe<TotalOpcionalErrado<"vDeducao_W22b", "vDeducao_U07">>;
using TkmrNFeGW22c = RejeitaSe<TotalOpcionalErrado<"vOutro_W22c", "vOutro_U08">>;
using TkmrNFeGW22d = RejeitaSe<TotalOpcionalErrado<"vDescIncond_W22d", "vDescIncond_U09">>;
using TkmrNFeGW22e = RejeitaSe<TotalOpcionalErrado<"vDescCond_W22e", "vDescCond_U10">>;
using TkmrNFeGW22f = RejeitaSe<TotalOpcionalErrado<"vISSRet_W22f", "vISSRet_U11">>;

// --- The shares of the two states

// Leaves "0.00" in the datasets in place of "NULL"; the note has been written by then.
template <Literal campo>
double ValorZerandoNull(const TkmrNFeRule& regra) {
  if (Igual<campo, "NULL">(regra)) regra.Gravar(campo, "0.00");
  return regra.LerValor(campo);
}

// "NULL", in any case, adds nothing.
template <Literal campo>
double ValorSaltandoNull(const TkmrNFeRule& regra) {
  return IgualSemCaixa<campo, "NULL">(regra) ? 0 : regra.LerValor(campo);
}

template <Literal total, Conta parcela>
using TotalDaPartilha = RejeitaSe<Difere<SomaDosItens<parcela>, total, kUmReal>>;

using TkmrNFeW04c_10_NT003_2015 = TotalDaPartilha<"vFCPUFDest_W04c", ValorSaltandoNull<"vFCPUFDest_NA13">>;
using TkmrNFeW04e_10_NT003_2015 = TotalDaPartilha<"vICMSUFDest_W04e", ValorZerandoNull<"vICMSUFDest_NA15">>;
using TkmrNFeW04g_10_NT003_2015 = TotalDaPartilha<"vICMSUFRemet_W04g", ValorZerandoNull<"vICMSUFRemet_NA17">>;

}  // namespace kmr::nfe::regras
