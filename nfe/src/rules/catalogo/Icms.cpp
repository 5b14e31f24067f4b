/*
 * Computes the amounts and conditions that the ICMS rule classes take as template arguments. Each
 * function reads the note's current records through the rule, and two of them also walk the
 * references in NREF to judge their age.
 */
#include "nfe/src/rules/catalogo/Icms.h"

#include "platform/runtime/Numbers.h"

namespace kmr::nfe::regras {

using namespace platform;

namespace {

// The field holds a year of two digits at that position, and it is an earlier one.
template <Literal campo, int posicao, int ano>
bool AnoAnterior(const TkmrNFeRule& regra) {
  // An empty field is not converted to a number, and does not count as earlier.
  return Preenchido<campo>(regra) && StrToInt(Copy(regra.Ler(campo), posicao, 2)) < ano;
}

bool ChaveAnteriorA2016(const TkmrNFeRule& regra) {
  const TkmrDecodeChaveNFe chave = DecodeChaveNFe(regra.Ler("refNFe_BA02"), regra.VersaoManual);
  return StrToInt(LeftStr(chave.AAMM, 2)) < 16;
}

}  // namespace

double BaseVezesAliquota(const TkmrNFeRule& regra) {
  return regra.LerValor("vBC_N15") * regra.LerValor("pICMS_N16") / 100;
}

double IcmsNaoDiferido(const TkmrNFeRule& regra) {
  return regra.LerValor("vICMSOp_N16a") - regra.LerValor("vICMSDif_N16c");
}

bool ComplementaNotaAnteriorA2013(const TkmrNFeRule& regra) {
  // A key has its year after the two digits of the state, an AAMM field at its start: 1212 gives
  // 12, below 13.
  constexpr Condicao kAnterior = Alguma<AnoAnterior<kNFeReferenciada, 3, 13>, AnoAnterior<"AAMM_B16|AAMM_BA05", 1, 13>>;
  return Complementar(regra) && AlgumRegistro<"NREF", kAnterior>(regra);
}

bool DevolveNotasAnterioresA2016(const TkmrNFeRule& regra) {
  return Devolucao(regra) && TodoRegistro<"NREF", ChaveAnteriorA2016>(regra);
}

// The recipient's state got 40 per cent in 2016, and 20 more each year.
bool PartilhaDeOutroAno(const TkmrNFeRule& regra) {
  const int ano = StrToInt(LeftStr(regra.Ler("dhEmi_B09"), 4));
  // For 2018 the share must be 40 + 20 * 2 = 80. Years outside 2016 to 2019 pass.
  return ano >= 2016 && ano <= 2019 && regra.LerValor("pICMSInterPart_NA11") != 40 + 20 * (ano - 2016);
}

bool FundoDePobrezaErrado(const TkmrNFeRule& regra) {
  const double calculado = regra.LerValor("vBCUFDest_NA03") * regra.LerValor("pFCPUFDest_NA05") / 100;
  const double informado = regra.LerValor("vFCPUFDest_NA13");
  return informado + calculado > 0 && ForaDaTolerancia(calculado, informado, kUmCentavo);
}

}  // namespace kmr::nfe::regras
