// The ICMS of an item: one group, chosen by CSOSN or else by CST.
#include "nfe/src/model/writers/tabelas/Tabelas.h"

namespace kmr::nfe::leiaute {
namespace {

// clang-format off

// Runs of fields that several groups share.

Linha Fcp() { return {Desde(pl_009), "vBCFCP_N17a pFCP_N17b vFCP_N17c"}; }

// No starting package of its own, unlike Fcp(): each caller sets it. ICMS51 takes this run from
// pl_009g and ICMS90 from pl_010c, so a bound added here would act on both.
Linha FcpDiferido() { return "pFCPDif_N17d vFCPDif_N17e vFCPEfet_N17f"; }

// Shared by ICMS10, ICMS30, ICMS70, ICMS90, ICMSPart and the CSOSN groups 201, 202 and 900, so a
// change of field or order here reaches them together.
Linha St() { return "modBCST_N18 pMVAST_N19 pRedBCST_N20 vBCST_N21 pICMSST_N22 vICMSST_N23"; }

// Starts at pl_009 by itself, so a group can list it right after St() without a bound. Partilha
// narrows it further, to pl_009i.
Linha FcpSt() { return {Desde(pl_009), "vBCFCPST_N23a pFCPST_N23b vFCPST_N23d"}; }

// Split in three because the fields of pl_009 belong between the base and the retained value.
// Before pl_009 only vBCSTRet_N26 and vICMSSTRet_N27 remain, in that order.
Linha StRetido() {
  return Sequencia({
      "vBCSTRet_N26",
      {Desde(pl_009), "pST_N26a vICMSSubstituto_N26b"},
      "vICMSSTRet_N27",
  });
}

Linha FcpStRetido() { return {Desde(pl_009), "vBCFCPSTRet_N27a pFCPSTRet_N27b vFCPSTRet_N27d"}; }

Linha Efetivo() { return {Desde(pl_009), "pRedBCEfet_N34 vBCEfet_N35 pICMSEfet_N36 vICMSEfet_N37"}; }

// The tag vICMSDeson has two ids, N27a up to pl_008i2 and N28a from pl_009, and the ranges must
// stay apart or it would be written twice. Under pl_009g, for example, the run is vICMSDeson_N28a
// and motDesICMS_N28; indDeduzDeson_N28b joins at pl_009m.
Linha Desoneracao() {
  return Sequencia({
      {Entre(pl_008a, pl_008i2), "vICMSDeson_N27a"},
      {Desde(pl_009), "vICMSDeson_N28a"},
      {Desde(pl_008a), "motDesICMS_N28"},
      {Desde(pl_009m), "indDeduzDeson_N28b"},
  });
}

Linha DesoneracaoSt() { return {Desde(pl_009g), "vICMSSTDeson_N33a motDesICMSST_N33b"}; }

Linha CreditoSn() { return "pCredSN_N29 vCredICMSSN_N30"; }

// The groups.

Linha SimplesNacional() {
  // Each CSOSN stands in one branch only, so the order of these branches is free. A new code goes
  // into the set of the group that it shares, as 203 does with 202.
  return UmDe({
      Quando("CSOSN_N12a", "101", Sempre("ICMSSN101", {"orig_N11 CSOSN_N12a", CreditoSn()})),
      Quando("CSOSN_N12a", "102 103 300 400", Sempre("ICMSSN102", {"orig_N11 CSOSN_N12a"})),
      Quando("CSOSN_N12a", "201", Sempre("ICMSSN201", {
          "orig_N11 CSOSN_N12a", St(), FcpSt(), CreditoSn(),
      })),
      Quando("CSOSN_N12a", "202 203", Sempre("ICMSSN202", {"orig_N11 CSOSN_N12a", St(), FcpSt()})),
      Quando("CSOSN_N12a", "500", Sempre("ICMSSN500", {
          "orig_N11 CSOSN_N12a", StRetido(), FcpStRetido(), Efetivo(),
      })),
      Quando("CSOSN_N12a", "900", Sempre("ICMSSN900", {
          "orig_N11 CSOSN_N12a modBC_N13 vBC_N15 pRedBC_N14 pICMS_N16 vICMS_N17",
          St(), FcpSt(), CreditoSn(),
      })),
  });
}

// Partilha claims CST codes that RegimeNormal has too. The filled UFST_N24 tells them apart: CST
// 10 with it becomes ICMSPart, and without it is left for ICMS10.
Linha Partilha() {
  const Linha icms_part = SeHouver("UFST_N24", Sempre("ICMSPart", {
      "orig_N11 CST_N12 modBC_N13 vBC_N15 pRedBC_N14 pICMS_N16 vICMS_N17",
      St(),
      {Desde(pl_009i), FcpSt()},
      "pBCOp_N25 UFST_N24",
      {Desde(pl_010c), Desoneracao()},
  }));
  // CST 20 joins at pl_010c, the same package that gives ICMSPart its Desoneracao() fields.
  return UmDe({
      Quando("CST_N12", "10 90", icms_part),
      {Desde(pl_010c), Quando("CST_N12", "20", icms_part)},
  });
}

// Repasse shares CST 41 with ICMS40 and CST 60 with ICMS60, so the code alone can't choose ICMSST;
// the values for the destination state decide.
Linha Repasse() {
  const Linha icms_st = Sempre("ICMSST", {
      "orig_N11 CST_N12", StRetido(), FcpStRetido(), "vBCSTDest_N31 vICMSSTDest_N32", Efetivo(),
  });
  // Both ranges build the same ICMSST and differ in the test. Up to pl_008i2 only CST 41 can lead
  // here, and the retained values count in it; from pl_009 CST 60 can as well, and the test looks
  // at the two destination fields.
  return UmDe({
      {Ate(pl_008i2),
       Quando("CST_N12", "41", SeHouver("vBCSTRet_N26 vICMSSTRet_N27 vBCSTDest_N31", icms_st))},
      // A fuel's CST 60 is no repasse either without the values that ICMSST requires, which the schema refuses.
      {Desde(pl_009),
       Quando("CST_N12", "41 60", SeHouver("vBCSTDest_N31 vICMSSTDest_N32", icms_st))},
  });
}

Linha RegimeNormal() {
  // The field runs look alike but aren't interchangeable: pRedBC_N14 comes before vBC_N15 in
  // ICMS20, ICMS51 and ICMS70, and after it in ICMS90. ICMS00 has no vBCFCP_N17a, which is why it
  // spells out its two FCP fields instead of using Fcp(). In ICMS40, motDesICMS_N28 is listed
  // apart up to pl_006v, since Desoneracao() brings it only from pl_008a.
  return UmDe({
      Quando("CST_N12", "00", Sempre("ICMS00", {
          "orig_N11 CST_N12 modBC_N13 vBC_N15 pICMS_N16 vICMS_N17",
          {Desde(pl_009), "pFCP_N17b vFCP_N17c"},
      })),
      Quando("CST_N12", "10", Sempre("ICMS10", {
          "orig_N11 CST_N12 modBC_N13 vBC_N15 pICMS_N16 vICMS_N17",
          Fcp(), St(), FcpSt(), DesoneracaoSt(),
      })),
      Quando("CST_N12", "20", Sempre("ICMS20", {
          "orig_N11 CST_N12 modBC_N13 pRedBC_N14 vBC_N15 pICMS_N16 vICMS_N17",
          Fcp(), Desoneracao(),
      })),
      Quando("CST_N12", "30", Sempre("ICMS30", {"orig_N11 CST_N12", St(), FcpSt(), Desoneracao()})),
      Quando("CST_N12", "40 41 50", Sempre("ICMS40", {
          "orig_N11 CST_N12",
          {Desde(pl_006e), "vICMS_N17"},
          {Entre(pl_006e, pl_006v), "motDesICMS_N28"},
          Desoneracao(),
      })),
      Quando("CST_N12", "51", Sempre("ICMS51", {
          "orig_N11 CST_N12 modBC_N13 pRedBC_N14",
          {Desde(pl_009m), "cBenefRBC_N14a"},
          "vBC_N15 pICMS_N16",
          {Desde(pl_008a), "vICMSOp_N16a pDif_N16b vICMSDif_N16c"},
          "vICMS_N17",
          Fcp(),
          {Desde(pl_009g), FcpDiferido()},
      })),
      Quando("CST_N12", "60", Sempre("ICMS60", {
          "orig_N11 CST_N12",
          {Ate(pl_005f), "vBCST_N21 vICMSST_N23"},
          {Desde(pl_006e), StRetido()},
          {Desde(pl_009), "vBCFCPST_N23a"},
          FcpStRetido(), Efetivo(),
      })),
      Quando("CST_N12", "70", Sempre("ICMS70", {
          "orig_N11 CST_N12 modBC_N13 pRedBC_N14 vBC_N15 pICMS_N16 vICMS_N17",
          Fcp(), St(), FcpSt(), Desoneracao(), DesoneracaoSt(),
      })),
      Quando("CST_N12", "90", Sempre("ICMS90", {
          "orig_N11 CST_N12 modBC_N13 vBC_N15 pRedBC_N14",
          {Desde(pl_010c), "cBenefRBC_N14a"},
          "pICMS_N16",
          // The same tags as in ICMS51, under other ids.
          {Desde(pl_010c), "vICMSOp_N16b pDif_N16c vICMSDif_N16d"},
          "vICMS_N17",
          Fcp(),
          {Desde(pl_010c), FcpDiferido()},
          St(), FcpSt(), Desoneracao(), DesoneracaoSt(),
      })),
  });
}

// These four codes appear in no other table of this file, so the place of this one among the
// alternatives of ConvPartN is free. ICMS53 puts vICMSMono_N39 last, after the deferral, while
// ICMS02 and ICMS15 have it right after the rate.
Linha Monofasico() {
  return UmDe({
      Quando("CST_N12", "02", Sempre("ICMS02", {
          "orig_N11 CST_N12 qBCMono_N37a adRemICMS_N38 vICMSMono_N39",
      })),
      Quando("CST_N12", "15", Sempre("ICMS15", {
          "orig_N11 CST_N12 qBCMono_N37a adRemICMS_N38 vICMSMono_N39",
          "qBCMonoReten_N39a adRemICMSReten_N40 vICMSMonoReten_N41 pRedAdRem_N47 motRedAdRem_N48",
      })),
      Quando("CST_N12", "53", Sempre("ICMS53", {
          "orig_N11 CST_N12 qBCMono_N37a adRemICMS_N38",
          "vICMSMonoOp_N41a pDif_N42 vICMSMonoDif_N43 vICMSMono_N39",
      })),
      Quando("CST_N12", "61", Sempre("ICMS61", {
          "orig_N11 CST_N12 qBCMonoRet_N43a adRemICMSRet_N44 vICMSMonoRet_N45",
      })),
  });
}

// In the two oldest packages the code only names the element, and every filled field is written.
Linha TodosOsCampos() {
  // The last entry has neither code nor tag and takes a CST that no line above names, so it must
  // stay at the end.
  return UmDe({
      Quando("CST_N12", "00", GrupoInteiro("N", "ICMS00")),
      Quando("CST_N12", "10", GrupoInteiro("N", "ICMS10")),
      Quando("CST_N12", "20", GrupoInteiro("N", "ICMS20")),
      Quando("CST_N12", "30", GrupoInteiro("N", "ICMS30")),
      Quando("CST_N12", "40 41 50", GrupoInteiro("N", "ICMS40")),
      Quando("CST_N12", "51", GrupoInteiro("N", "ICMS51")),
      Quando("CST_N12", "60", GrupoInteiro("N", "ICMS60")),
      Quando("CST_N12", "70", GrupoInteiro("N", "ICMS70")),
      Quando("CST_N12", "90", GrupoInteiro("N", "ICMS90")),
      GrupoInteiro("N"),
  });
}

}  // namespace

// The three ranges don't overlap, so a package gets one ICMS element. In the newest range the
// order of the alternatives matters: Partilha and Repasse claim CST 10, 20, 41, 60 and 90 only
// under extra conditions, and RegimeNormal claims the same codes without any. Placed after it,
// they would never be reached.
Linha ConvPartN() {
  return Sequencia({
      {Ate(pl_005b), Sempre("ICMS", {TodosOsCampos()})},
      {Entre(pl_005c, pl_005f), Sempre("ICMS", {RegimeNormal()})},
      {Desde(pl_006e), Elemento("ICMS", {UmDe({
          SimplesNacional(),
          Partilha(),
          Repasse(),
          RegimeNormal(),
          {Desde(pl_009k), Monofasico()},
      })})},
  });
}

// clang-format on

}  // namespace kmr::nfe::leiaute
