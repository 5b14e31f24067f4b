// The taxes of the reform (IS, IBS and CBS), in the item and in the totals. No code chooses among
// these groups: each is written when its own fields are filled.
#include "nfe/src/model/writers/tabelas/Tabelas.h"

namespace kmr::nfe::leiaute {
namespace {

// clang-format off

Linha IbsECbs() {
  // The state, municipal and CBS parts have the same shape and repeat the same tags, and only the
  // ids tell them apart: pDif is UB22, UB41 and UB60. An id copied from one part to another would
  // put a wrong amount under a valid tag. The two presumed credit groups exist in pl_010a alone;
  // from pl_010b their counterparts are in gCredPresOper, written by Creditos().
  return Elemento("gIBSCBS", {
      "vBC_UB16",
      Elemento("gIBSUF", {
          "pIBSUF_UB18",
          Elemento("gDif", {"pDif_UB22 vDif_UB23"}),
          Elemento("gDevTrib", {"vDevTrib_UB25"}),
          Elemento("gRed", {"pRedAliq_UB27 pAliqEfet_UB28"}),
          "vIBSUF_UB35",
      }),
      Elemento("gIBSMun", {
          "pIBSMun_UB37",
          Elemento("gDif", {"pDif_UB41 vDif_UB42"}),
          Elemento("gDevTrib", {"vDevTrib_UB44"}),
          Elemento("gRed", {"pRedAliq_UB46 pAliqEfet_UB47"}),
          "vIBSMun_UB54",
      }),
      {Desde(pl_010b), "vIBS_UB54a"},
      Elemento("gCBS", {
          "pCBS_UB56",
          Elemento("gDif", {"pDif_UB60 vDif_UB61"}),
          Elemento("gDevTrib", {"vDevTrib_UB63"}),
          Elemento("gRed", {"pRedAliq_UB65 pAliqEfet_UB66"}),
          "vCBS_UB67",
      }),
      Elemento("gTribRegular", {
          "CSTReg_UB69 cClassTribReg_UB70 pAliqEfetRegIBSUF_UB71 vTribRegIBSUF_UB72",
          "pAliqEfetRegIBSMun_UB72a vTribRegIBSMun_UB72b pAliqEfetRegCBS_UB72c vTribRegCBS_UB72d",
      }),
      {Em(pl_010a), Elemento("gIBSCredPres", {
          "cCredPres_UB74 pCredPres_UB75 vCredPres_UB76 vCredPresCondSus_UB77",
      })},
      {Em(pl_010a), Elemento("gCBSCredPres", {
          "cCredPres_UB79 pCredPres_UB80 vCredPres_UB81 vCredPresCondSus_UB82",
      })},
      {Desde(pl_010b), Elemento("gTribCompraGov", {
          "pAliqIBSUF_UB82b vTribIBSUF_UB82c pAliqIBSMun_UB82d vTribIBSMun_UB82e",
          "pAliqCBS_UB82f vTribCBS_UB82g",
      })},
  });
}

// In pl_010a the four runs stand one after another directly in gIBSCBSMono; from pl_010b each has
// an element of its own. The two item totals close the group in both shapes.
Linha IbsECbsMonofasicos() {
  const Linha padrao = "qBCMono_UB85 adRemIBS_UB86 adRemCBS_UB87 vIBSMono_UB88 vCBSMono_UB89";
  // The two literals form one string, so the space that ends the first is needed: without it
  // vIBSMonoReten_UB93 and adRemCBSReten_UB93a would fuse into one name. The same holds for the
  // next run.
  const Linha a_reter = "qBCMonoReten_UB91 adRemIBSReten_UB92 vIBSMonoReten_UB93 "
                       "adRemCBSReten_UB93a vCBSMonoReten_UB93b";
  const Linha retido = "qBCMonoRet_UB95 adRemIBSRet_UB96 vIBSMonoRet_UB97 "
                       "adRemCBSRet_UB98 vCBSMonoRet_UB98a";
  const Linha diferido = "pDifIBS_UB100 vIBSMonoDif_UB101 pDifCBS_UB102 vCBSMonoDif_UB103";
  return Elemento("gIBSCBSMono", {
      {Em(pl_010a), Sequencia({padrao, a_reter, retido, diferido})},
      {Desde(pl_010b), Sequencia({
          Elemento("gMonoPadrao", {padrao}),
          Elemento("gMonoReten", {a_reter}),
          Elemento("gMonoRet", {retido}),
          Elemento("gMonoDif", {diferido}),
      })},
      "vTotIBSMonoItem_UB104 vTotCBSMonoItem_UB105",
  });
}

// Has no bound of its own; ConvPartUB calls it from pl_010b. Tags such as competApur repeat here
// too, as UB113 for the adjustment and UB132 for the presumed credit.
Linha Creditos() {
  return Sequencia({
      Elemento("gTransfCred", {"vIBS_UB107 vCBS_UB108"}),
      Elemento("gAjusteCompet", {"competApur_UB113 vIBS_UB114 vCBS_UB115"}),
      Elemento("gEstornoCred", {"vIBSEstCred_UB117 vCBSEstCred_UB118"}),
      Elemento("gCredPresOper", {
          "vBCCredPres_UB121 cCredPres_UB122",
          Elemento("gIBSCredPres", {"pCredPres_UB124 vCredPres_UB125 vCredPresCondSus_UB126"}),
          Elemento("gCBSCredPres", {"pCredPres_UB128 vCredPres_UB129 vCredPresCondSus_UB130"}),
      }),
      Elemento("gCredPresIBSZFM", {"competApur_UB132 tpCredPresIBSZFM_UB133 vCredPresIBSZFM_UB134"}),
  });
}

}  // namespace

// ConvPartImposto calls this from pl_010a, so inside it a bound of pl_010b marks what the first
// reform package lacks. IS and IBSCBS are independent: an item can have one, both or neither.
Linha ConvPartUB() {
  return ParaCada("UB", {
      Elemento("IS", {
          "CSTIS_UB02 cClassTribIS_UB03 vBCIS_UB05 pIS_UB06 pISEspec_UB07",
          "uTrib_UB09 qTrib_UB10 vIS_UB11",
      }),
      Elemento("IBSCBS", {
          "CST_UB13 cClassTrib_UB14",
          {Desde(pl_010b), "indDoacao_UB14a"},
          IbsECbs(),
          IbsECbsMonofasicos(),
          {Desde(pl_010b), Creditos()},
      }),
  });
}

// Gives siblings without a parent element, so the caller decides where they go. The totals follow
// the split of the items into state, municipality, CBS and single-phase, with ids of the W group:
// vDif is W38, W43 and W53. The reversal of credits starts at pl_010b, as it does in the items.
Linha TotaisDaReforma() {
  return Sequencia({
      Elemento("ISTot", {"vIS_W33"}),
      Elemento("IBSCBSTot", {
          "vBCIBSCBS_W35",
          Elemento("gIBS", {
              Elemento("gIBSUF", {"vDif_W38 vDevTrib_W39 vIBSUF_W41"}),
              Elemento("gIBSMun", {"vDif_W43 vDevTrib_W44 vIBSMun_W46"}),
              "vIBS_W47 vCredPres_W48 vCredPresCondSus_W49",
          }),
          Elemento("gCBS", {"vDif_W53 vDevTrib_W54 vCBS_W56 vCredPres_W56a vCredPresCondSus_W56b"}),
          Elemento("gMono", {
              "vIBSMono_W58 vCBSMono_W59 vIBSMonoReten_W59a vCBSMonoReten_W59b",
              "vIBSMonoRet_W59c vCBSMonoRet_W59d",
          }),
          {Desde(pl_010b), Elemento("gEstornoCred", {"vIBSEstCred_W59f vCBSEstCred_W59g"})},
      }),
      "vNFTot_W60",
  });
}

// clang-format on

}  // namespace kmr::nfe::leiaute
