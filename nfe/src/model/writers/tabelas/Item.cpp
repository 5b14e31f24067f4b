// The items of a note and their products.
#include "nfe/src/model/writers/tabelas/Tabelas.h"

namespace kmr::nfe::leiaute {
namespace {

// clang-format off

Linha ConvPartNVE() { return ParaCada("NVE", {"NVE_I05a"}); }

// The same three fields in two shapes: directly in prod for pl_009m alone, and inside gCred from
// pl_009n. Sharing the run keeps the ids equal in both.
Linha ConvPartI05G() {
  const Linha credito = "cCredPresumido_I05h pCredPresumido_I05i vCredPresumido_I05j";
  return ParaCada("I05G", {
      {Em(pl_009m), credito},
      {Desde(pl_009n), Elemento("gCred", {credito})},
  });
}

Linha ConvPartAdi() { return ParaCada("ADI", {Elemento("adi", {GrupoInteiro("ADI")})}); }

// The ADI records are written inside the DI element that is open, after the fields of the DI
// itself, so each declaration carries its own additions.
Linha ConvPartDI() {
  return ParaCada("DI", {Elemento("DI", {Exigido({GrupoInteiro("DI")}), ConvPartAdi()})});
}

Linha ConvPartDetExport() {
  return ParaCada("DETEXPORT", {Elemento("detExport", {
      GrupoInteiro("DETEXPORT"),
      GrupoInteiro("EXPORTIND", "exportInd"),
  })});
}

Linha ConvPartI80() {
  return ParaCada("I80", {Elemento("rastro", {"nLote_I81 qLote_I82 dFab_I83 dVal_I84 cAgreg_I85"})});
}

Linha ConvPartJ() { return GrupoInteiro("J", "veicProd"); }

// Used up to pl_008i2, with one med for each K record. From pl_009 ConvPartK takes over with a
// single med of three fields, and the lots go to rastro in ConvPartI80.
Linha ConvPartMed() { return ParaCada("K", {GrupoInteiro("K", "med")}); }

Linha ConvPartK() { return Elemento("med", {"cProdANVISA_K01a xMotivoIsencao_K01b vPMC_K06"}); }

Linha ConvPartL() { return ParaCada("L", {GrupoInteiro("L", "arma")}); }

// The element changes its name from ICMS to ICMSComb at pl_005c. The only caller stops at pl_005f,
// so ICMSComb is in effect written from pl_005c to pl_005f.
Linha ConvPartICMSComb() {
  const Linha valores = "vBCICMS_L110 vICMS_L111 vBCICMSST_L112 vICMSST_L113";
  return Sequencia({
      {Ate(pl_005b), Elemento("ICMS", {valores})},
      {Desde(pl_005c), Elemento("ICMSComb", {valores})},
  });
}

// The state of consumption has the number L120 in two places: UFcons inside ICMSCons up to
// pl_005f, and UFCons directly in comb from pl_006e. The tags differ in one capital letter, so the
// two names can't be merged.
Linha CombustivelAteOLeiaute200() {
  return Elemento("comb", {
      "cProdANP_L102 CODIF_L103 qTemp_L104",
      {Desde(pl_006e), "UFCons_L120"},
      Elemento("CIDE", {"qBCProd_L106 vAliqProd_L107 vCIDE_L108"}),
      {Ate(pl_005f), ConvPartICMSComb()},
      {Ate(pl_005f), Elemento("ICMSInter", {"vBCICMSSTDest_L115 vICMSSTDest_L116"})},
      {Ate(pl_005f), Elemento("ICMSCons", {"vBCICMSSTCons_L118 vICMSSTCons_L119 UFcons_L120"})},
  });
}

Linha ConvPartLA18() {
  return ParaCada("LA18", {Elemento("origComb", {"indImport_LA19 cUFOrig_LA20 pOrig_LA21"})});
}

// The ids change from the L1xx series to the LA series at pl_008a, so the two comb tables share no
// field and their ranges must not overlap.
Linha ConvPartL1() {
  return Sequencia({
      {Ate(pl_006v), CombustivelAteOLeiaute200()},
      {Desde(pl_008a), Elemento("comb", {
          "cProdANP_LA02",
          {Ate(pl_008i2), "pMixGN_LA03"},
          {Desde(pl_009), "descANP_LA03 pGLP_LA03a pGNn_LA03b pGNi_LA03c vPart_LA03d"},
          "CODIF_LA04 qTemp_LA05 UFCons_LA06",
          Elemento("CIDE", {"qBCProd_LA08 vAliqProd_LA09 vCIDE_LA10"}),
          {Desde(pl_008g), Elemento("encerrante", {
              "nBico_LA12 nBomba_LA13 nTanque_LA14 vEncIni_LA15 vEncFin_LA16",
          })},
          {Desde(pl_009k), "pBio_LA17"},
          {Desde(pl_009k), ConvPartLA18()},
      })},
  });
}

Linha ConvPartL2() { return "nRECOPI_LB01"; }

Linha CamposDoProduto() {
  return Sequencia({
      "cProd_I02 cEAN_I03",
      {Desde(pl_009g), "cBarra_I03a"},
      "xProd_I04 NCM_I05",
      {Desde(pl_008a), ConvPartNVE()},
      {Desde(pl_008g), "CEST_I05c"},
      {Desde(pl_009), "indEscala_I05d CNPJFab_I05e cBenef_I05f"},
      {Desde(pl_009m), ConvPartI05G()},
      {Desde(pl_010b), "tpCredPresIBSZFM_I05k"},
      "EXTIPI_I06 CFOP_I08 uCom_I09 qCom_I10 vUnCom_I10a vProd_I11 cEANTrib_I12",
      {Desde(pl_009g), "cBarraTrib_I12a"},
      "uTrib_I13 qTrib_I14 vUnTrib_I14a vFrete_I15 vSeg_I16 vDesc_I17 vOutro_I17a indTot_I17b",
      {Desde(pl_010b), "indBemMovelUsado_I17c"},
  });
}

// The order of the lines is the order inside prod. Fields that moved to another id have ranges
// that exclude each other: under pl_006s the purchase order comes from xPed_I30 and nItemPed_I31,
// under pl_008a from xPed_I60 and nItemPed_I61. Both pairs in one package would repeat the tags.
Linha ConvPartI() {
  return Sempre("prod", {
      {Ate(pl_005f), GrupoInteiro("I")},
      {Desde(pl_006e), CamposDoProduto()},
      ConvPartDI(),
      {Desde(pl_008a), ConvPartDetExport()},
      {Entre(pl_006e, pl_006v), "xPed_I30 nItemPed_I31"},
      {Desde(pl_008a), "xPed_I60 nItemPed_I61"},
      {Desde(pl_006s), "nFCI_I70"},
      {Desde(pl_009), ConvPartI80()},
      ConvPartJ(),
      {Ate(pl_008i2), ConvPartMed()},
      {Desde(pl_009), ConvPartK()},
      ConvPartL(),
      ConvPartL1(),
      {Desde(pl_008a), ConvPartL2()},
  });
}

// This IPI element holds only the returned tax and sits in impostoDevol, beside imposto; it is not
// the IPI that ConvPartO writes.
Linha ConvPartUA() {
  return Elemento("impostoDevol", {"pDevol_UA02", Elemento("IPI", {"vIPIDevol_UA04"})});
}

Linha ConvPartInfAdProd() { return GrupoInteiro("V"); }

// The middle argument, xCampo, is an attribute of the element, and the list in braces is its
// content.
Linha ConvPartV() {
  return Elemento("obsItem", {
      Elemento("obsCont", "xCampo_VA03", {"xTexto_VA04"}),
      Elemento("obsFisco", "xCampo_VA06", {"xTexto_VA07"}),
  });
}

Linha ConvPartVB() { return GrupoInteiro("VB"); }

Linha ConvPartVC() { return Elemento("DFeReferenciado", {"chaveAcesso_VC02 nItem_VC03"}); }

}  // namespace

// Writes one det for each H record, with nItem as its attribute. The parts below are read for that
// same item, and their order is that of the children of det: the product first, then its taxes,
// then the returned tax and the notes.
Linha ConvPartItens() {
  return ParaCada("H", {Sempre("det", "nItem_H02", {
      ConvPartI(),
      ConvPartImposto(),
      {Desde(pl_008a), ConvPartUA()},
      ConvPartInfAdProd(),
      {Desde(pl_009i), ConvPartV()},
      {Desde(pl_010a), ConvPartVB()},
      {Desde(pl_010a), ConvPartVC()},
  })});
}

// clang-format on

}  // namespace kmr::nfe::leiaute
