// infNFe and the groups that a note has once, around its items.
#include "nfe/src/model/writers/tabelas/Tabelas.h"

namespace kmr::nfe::leiaute {
namespace {

// clang-format off

Linha ReferenciaDoLeiaute110() {
  // refNF is a Sempre, so a record without "refNFe_B13" writes it even when its six fields are
  // blank, and the NFref around it stays as well.
  return UmDe({
      "refNFe_B13",
      SeFaltar("refNFe_B13", Sempre("refNF", {"cUF_B15 AAMM_B16 CNPJ_B17 mod_B18 serie_B19 nNF_B20"})),
  });
}

// Here refNF is an Elemento: a blank record passes through all the alternatives without writing,
// and its NFref is left out. If a record fills several kinds of reference, the order of the rows
// decides, so refNFe wins over refNF.
Linha ReferenciaDoLeiaute200() {
  return UmDe({
      "refNFe_B13",
      Elemento("refNF", {"cUF_B15 AAMM_B16 CNPJ_B17 mod_B18 serie_B19 nNF_B20"}),
      Elemento("refNFP", {
          "cUF_B20b AAMM_B20c CNPJ_B20d CPF_B20e IE_B20f mod_B20g serie_B20h nNF_B20ha",
      }),
      "refCTe_B20i",
      Elemento("refECF", {"mod_B20k nECF_B20l nCOO_B20m"}),
  });
}

// Before pl_009j the first row writes nothing, and the search goes on to "refNFe_BA02". From that
// package on, "refNFeSig_BA02a" wins when both are filled.
Linha Referencia() {
  return UmDe({
      {Desde(pl_009j), "refNFeSig_BA02a"},
      "refNFe_BA02",
      Elemento("refNF", {"cUF_BA04 AAMM_BA05 CNPJ_BA06 mod_BA07 serie_BA08 nNF_BA09"}),
      Elemento("refNFP", {
          "cUF_BA11 AAMM_BA12 CNPJ_BA13 CPF_BA14 IE_BA15 mod_BA16 serie_BA17 nNF_BA18",
      }),
      "refCTe_BA19",
      Elemento("refECF", {"mod_BA21 nECF_BA22 nCOO_BA23"}),
  });
}

// The three ranges do not overlap, so a package has one form of reference. Each record gets an
// NFref of its own.
Linha ConvPartRef() {
  return ParaCada("NREF", {Elemento("NFref", {
      {Ate(pl_005f), ReferenciaDoLeiaute110()},
      {Entre(pl_006e, pl_006v), ReferenciaDoLeiaute200()},
      {Desde(pl_008a), Referencia()},
  })});
}

// The loop is inside the element, so all the references share one gPagAntecipado, unlike NFref.
Linha ConvPartBB() {
  return Elemento("gPagAntecipado", {ParaCada("GPAGANTECIPADO", {"refNFe_BB02"})});
}

// ConvPartRef appears twice because the references moved: up to pl_006v they precede "tpImp_B21",
// and from pl_008a they follow "xJust_B29". The ranges must stay apart, or the references would be
// written twice. In gCompraGov both limits apply to "tpOperGov_B34", so pl_010a writes the group
// without it.
Linha ConvPartB() {
  return Sempre("ide", {
      "cUF_B02 cNF_B03 natOp_B04",
      {Ate(pl_008i2), "indPag_B05"},
      "mod_B06 serie_B07 nNF_B08",
      {Ate(pl_006v), "dEmi_B09 dSaiEnt_B10"},
      {Entre(pl_006e, pl_006v), "hSaiEnt_B10a"},
      {Desde(pl_008a), "dhEmi_B09 dhSaiEnt_B10"},
      {Desde(pl_010b), "dPrevEntrega_B10a"},
      "tpNF_B11",
      {Desde(pl_008a), "idDest_B11a"},
      "cMunFG_B12",
      {Desde(pl_010a), "cMunFGIBS_B12a"},
      {Ate(pl_006v), ConvPartRef()},
      "tpImp_B21 tpEmis_B22 cDV_B23 tpAmb_B24 finNFe_B25",
      {Desde(pl_010a), "tpNFDebito_B25_1 tpNFCredito_B25_2"},
      {Desde(pl_008a), "indFinal_B25a indPres_B25b"},
      {Desde(pl_009), "indIntermed_B25c"},
      "procEmi_B26 verProc_B27",
      {Desde(pl_006e), "dhCont_B28 xJust_B29"},
      {Desde(pl_008a), ConvPartRef()},
      {Desde(pl_010a), Elemento("gCompraGov", {
          "tpEnteGov_B32 pRedutor_B33",
          {Desde(pl_010b), "tpOperGov_B34"},
      })},
      {Desde(pl_010b), ConvPartBB()},
  });
}

// emit and enderEmit are written even when blank. "CNPJ_C02" and "CPF_C02a" are plain rows and not
// alternatives, so both would be written if both were filled.
Linha ConvPartC() {
  return Sempre("emit", {
      "CNPJ_C02",
      {Desde(pl_006e), "CPF_C02a"},
      "xNome_C03 xFant_C04",
      Sempre("enderEmit", {
          "xLgr_C06 nro_C07 xCpl_C08 xBairro_C09 cMun_C10 xMun_C11 UF_C12 CEP_C13",
          "cPais_C14 xPais_C15 fone_C16",
      }),
      "IE_C17 IEST_C18 IM_C19 CNAE_C20",
      {Desde(pl_006e), "CRT_C21"},
  });
}

// The order of the fields comes from the dictionary, not from a row here.
Linha ConvPartD() { return GrupoInteiro("D", "avulsa"); }

// The schema demands one of the three documents, and lets a foreigner's be empty.
Linha DocumentoDoDestinatario() {
  const Linha estrangeiro = Marca("idEstrangeiro");
  // A filled document ends the search at the first row. With none, a UF of "SP", the code "9" and
  // a blank "IE_E17", the second row fails and the third writes <idEstrangeiro/>. Being a Marca,
  // it does not keep an otherwise empty dest.
  return UmDe({
      "CNPJ_E02 CPF_E03 idEstrangeiro_E03a",
      Quando("UF_E12", "EX", estrangeiro),
      Quando("indIEDest_E16a", "9", SeFaltar("IE_E17", estrangeiro)),
      Quando("idDest_B11a", "3", estrangeiro),
  });
}

// `grupo` is Sempre or Elemento.
Linha Destinatario(Linha (*grupo)(std::string_view, std::vector<Linha>)) {
  // The parameter's type selects the overload without attributes. The one choice governs both dest
  // and enderDest, so with Elemento a blank address disappears even when the recipient stays.
  return grupo("dest", {
      {Ate(pl_006v), "CNPJ_E02 CPF_E03"},
      {Desde(pl_008a), DocumentoDoDestinatario()},
      "xNome_E04",
      grupo("enderDest", {
          "xLgr_E06 nro_E07 xCpl_E08 xBairro_E09 cMun_E10 xMun_E11 UF_E12 CEP_E13",
          "cPais_E14 xPais_E15 fone_E16",
      }),
      {Desde(pl_008a), "indIEDest_E16a"},
      "IE_E17 ISUF_E18",
      {Desde(pl_008a), "IM_E18a"},
      {Desde(pl_006e), "email_E19"},
  });
}

// Layout 2.00 requires the recipient and its address; later layouts leave both out when empty, as a note of model 65
// may have them.
Linha ConvPartE() {
  return Sequencia({
      {Ate(pl_006v), Destinatario(Sempre)},
      {Desde(pl_008a), Destinatario(Elemento)},
  });
}

Linha ConvPartF() {
  // Up to pl_006v the dictionary gives the order, and later the rows do. With neither document
  // filled an empty CNPJ takes their place, but it is no content: a retirada without other data is
  // left out whole.
  return Sequencia({
      {Ate(pl_006v), GrupoInteiro("F", "retirada")},
      {Desde(pl_008a), Elemento("retirada", {
          UmDe({"CNPJ_F02 CPF_F02a", Marca("CNPJ")}),
          {Desde(pl_009), "xNome_F02b"},
          "xLgr_F03 nro_F04 xCpl_F05 xBairro_F06 cMun_F07 xMun_F08 UF_F09",
          {Desde(pl_009), "CEP_F10 cPais_F11 xPais_F12 fone_F13 email_F14 IE_F15"},
      })},
  });
}

Linha ConvPartG() {
  // Built as retirada is: with only "xLgr_G03" filled, the element holds <CNPJ/> and then the
  // street.
  return Sequencia({
      {Ate(pl_006v), GrupoInteiro("G", "entrega")},
      {Desde(pl_008a), Elemento("entrega", {
          UmDe({"CNPJ_G02 CPF_G02a", Marca("CNPJ")}),
          {Desde(pl_009), "xNome_G02b"},
          "xLgr_G03 nro_G04 xCpl_G05 xBairro_G06 cMun_G07 xMun_G08 UF_G09",
          {Desde(pl_009), "CEP_G10 cPais_G11 xPais_G12 fone_G13 email_G14 IE_G15"},
      })},
  });
}

// The Elemento supplies the tag, so the group is taken without one.
Linha ConvPartAutXML() { return ParaCada("AUTXML", {Elemento("autXML", {GrupoInteiro("AUTXML")})}); }

// total and ICMSTot are written even when blank, ISSQNtot and retTrib only when filled. A limited
// row stands where its fields belong in the sequence: from pl_008g "vFCPUFDest_W04c" comes before
// "vBCST_W05", not at the end.
Linha ConvPartW() {
  return Sempre("total", {
      Sempre("ICMSTot", {
          "vBC_W03 vICMS_W04",
          {Desde(pl_008a), "vICMSDeson_W04a"},
          {Desde(pl_008g), "vFCPUFDest_W04c vICMSUFDest_W04e vICMSUFRemet_W04g"},
          {Desde(pl_009), "vFCP_W04h"},
          "vBCST_W05 vST_W06",
          {Desde(pl_009), "vFCPST_W06a vFCPSTRet_W06b"},
          {Desde(pl_009k), "qBCMono_W06b1 vICMSMono_W06c qBCMonoReten_W06c1 vICMSMonoReten_W06d"},
          {Desde(pl_009k), "qBCMonoRet_W06d1 vICMSMonoRet_W06e"},
          "vProd_W07 vFrete_W08 vSeg_W09 vDesc_W10 vII_W11 vIPI_W12",
          {Desde(pl_009), "vIPIDevol_W12a"},
          "vPIS_W13 vCOFINS_W14 vOutro_W15 vNF_W16",
          {Desde(pl_006r), "vTotTrib_W16a"},
      }),
      Elemento("ISSQNtot", {
          "vServ_W18 vBC_W19 vISS_W20 vPIS_W21 vCOFINS_W22",
          {Desde(pl_008a), "dCompet_W22a vDeducao_W22b vOutro_W22c vDescIncond_W22d"},
          {Desde(pl_008a), "vDescCond_W22e vISSRet_W22f cRegTrib_W22g"},
      }),
      Elemento("retTrib", {
          "vRetPIS_W24 vRetCOFINS_W25 vRetCSLL_W26 vBCIRRF_W27 vIRRF_W28",
          "vBCRetPrev_W29 vRetPrev_W30",
      }),
      {Desde(pl_010a), TotaisDaReforma()},
  });
}

Linha ConvPartX() {
  // A reboque has nothing nested and can be taken whole with its tag, while vol has to stay open
  // for its lacres. A volume with no data of its own is dropped before its "LACRE" records are
  // walked.
  return Sempre("transp", {
      "modFrete_X02",
      Elemento("transporta", {"CNPJ_X04 CPF_X05 xNome_X06 IE_X07 xEnder_X08 xMun_X09 UF_X10"}),
      Elemento("retTransp", {"vServ_X12 vBCRet_X13 pICMSRet_X14 vICMSRet_X15 CFOP_X16 cMunFG_X17"}),
      Elemento("veicTransp", {"placa_X19 UF_X20 RNTC_X21"}),
      ParaCada("REBOQUE", {GrupoInteiro("REBOQUE", "reboque")}),
      {Desde(pl_006e), "vagao_X25a balsa_X25b"},
      ParaCada("VOL", {Elemento("vol", {
          Exigido({GrupoInteiro("VOL")}),
          ParaCada("LACRE", {GrupoInteiro("LACRE", "lacres")}),
      })}),
  });
}

Linha ConvPartY() {
  // An instalment counts as content, so cobr stays even when fat is blank.
  return Elemento("cobr", {
      Elemento("fat", {"nFat_Y03 vOrig_Y04 vDesc_Y05 vLiq_Y06"}),
      ParaCada("DUP", {Elemento("dup", {"nDup_Y08 dVenc_Y09 vDup_Y10"})}),
  });
}

Linha ConvPartYA() {
  // A record with nothing but card data writes no detPag, because the payment's own fields are
  // Exigido and come first.
  return ParaCada("YA", {Elemento("detPag", {
      Exigido({
          "indPag_YA01b tPag_YA02 xPag_YA02a vPag_YA03",
          {Desde(pl_009m), "dPag_YA03a CNPJPag_YA03c UFPag_YA03d"},
      }),
      Elemento("card", {
          "tpIntegra_YA04a CNPJ_YA05 tBand_YA06 cAut_YA07",
          {Desde(pl_009m), "CNPJReceb_YA07a idTermPag_YA07b"},
      }),
  })});
}

// pag is a Sempre, so it is written even without payments. "vTroco_YA09" follows the last detPag
// and occurs once.
Linha ConvPartYA01() { return NoPrimeiro("YA01", {Sempre("pag", {ConvPartYA(), "vTroco_YA09"})}); }

Linha ConvPartYB() { return Elemento("infIntermed", {"CNPJ_YB02 idCadIntTran_YB03"}); }

Linha ConvPartObsCont() {
  // The attribute counts as content, so a record with only "xCampo_Z05" is still written.
  return ParaCada("OBSCONT", {Elemento("obsCont", "xCampo_Z05", {"xTexto_Z06"})});
}

Linha ConvPartObsFisco() {
  return ParaCada("OBSFISCO", {Elemento("obsFisco", "xCampo_Z08", {"xTexto_Z09"})});
}

Linha ConvPartProcRef() { return ParaCada("PROCREF", {GrupoInteiro("PROCREF", "procRef")}); }

Linha ConvExporta() {
  // The ranges are disjoint: a package reads either the older pair of fields or the newer three,
  // and values stored under the other names are not written.
  return Elemento("exporta", {
      {Ate(pl_006v), "UFEmbarq_ZA02 xLocEmbarq_ZA03"},
      {Desde(pl_008a), "UFSaidaPais_ZA02 xLocExporta_ZA03 xLocDespacho_ZA04"},
  });
}

Linha ConvPartZB() { return Elemento("compra", {"xNEmp_ZB02 xPed_ZB03 xCont_ZB04"}); }

Linha Cana() {
  // The quantity is Exigido, so a day on its own leaves no forDia, although an attribute would
  // otherwise keep the element.
  return Elemento("cana", {
      "safra_ZC02 ref_ZC03",
      ParaCada("FORDIA", {Elemento("forDia", "dia_ZC05", {Exigido({"qtde_ZC06"})})}),
      "qTotMes_ZC07 qTotAnt_ZC08 qTotGer_ZC09",
      ParaCada("DEDUC", {GrupoInteiro("DEDUC", "deduc")}),
      "vFor_ZC13 vTotDed_ZC14 vLiqFor_ZC15",
  });
}

Linha ConvPartZ() {
  // A Sequencia adds no tag, so infAdic, exporta, compra and cana become direct children of
  // infNFe.
  return Sequencia({
      Elemento("infAdic", {
          "infAdFisco_Z02 infCpl_Z03",
          ConvPartObsCont(),
          ConvPartObsFisco(),
          ConvPartProcRef(),
      }),
      ConvExporta(),
      ConvPartZB(),
      {Desde(pl_006e), Cana()},
  });
}

Linha ConvPartZD() {
  // Only the first record of "ZD" is read, so a note has at most one infRespTec.
  return NoPrimeiro("ZD", {Elemento("infRespTec", {
      "CNPJ_ZD02 xContato_ZD04 email_ZD05 fone_ZD06 idCSRT_ZD08 hashCSRT_ZD09",
  })});
}

Linha ConvPartZF() {
  // One agropecuario holds the elements of all the records, and a record that fills both kinds
  // gives a defensivo followed by a guiaTransito.
  return Elemento("agropecuario", {ParaCada("ZF", {
      Elemento("defensivo", {"nReceituario_ZF03 CPFRespTec_ZF03a"}),
      Elemento("guiaTransito", {"tpGuia_ZF05 UFGuia_ZF06 serieGuia_ZF07 nGuia_ZF08"}),
  })});
}

}  // namespace

// The order of these rows is the order of the children of infNFe, so moving one moves its element
// in each package that has it. Even a blank note gets ide, emit, total and transp, whose rows are
// Sempre, as well as dest up to pl_006v and pag from pl_009.
Linha ConverterAuto() {
  return Sempre("infNFe", "Id_A03 versao_A02", {
      ConvPartB(),
      ConvPartC(),
      ConvPartD(),
      ConvPartE(),
      ConvPartF(),
      ConvPartG(),
      {Desde(pl_008a), ConvPartAutXML()},
      ConvPartItens(),
      ConvPartW(),
      ConvPartX(),
      ConvPartY(),
      {Desde(pl_009), ConvPartYA01()},
      {Desde(pl_009), ConvPartYB()},
      ConvPartZ(),
      {Desde(pl_009), ConvPartZD()},
      {Desde(pl_009p), ConvPartZF()},
  });
}

// clang-format on

}  // namespace kmr::nfe::leiaute
