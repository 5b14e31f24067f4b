// The taxes of an item, but for ICMS and those of the tax reform.
#include "nfe/src/model/writers/tabelas/Tabelas.h"

namespace kmr::nfe::leiaute {
namespace {

// clang-format off

Linha ConvPartM() { return "vTotTrib_M02"; }

// Wraps either form of the tax, IPITrib or IPINT, in the fields common to both. The form must come
// last, after cEnq_O06.
Linha Ipi(const Linha& tributacao) {
  return Sempre("IPI", {
      {Ate(pl_008i2), "clEnq_O02"},
      "CNPJProd_O03 cSelo_O04 qSelo_O05 cEnq_O06",
      tributacao,
  });
}

// Both ranges in IPITrib hold the same three fields and differ only in order: the rate follows the
// quantity fields up to pl_005f and precedes them from pl_006e.
Linha ConvPartO() {
  return UmDe({
      Quando("CST_O09", "00 49 50 99", Ipi(Sempre("IPITrib", {
          "CST_O09 vBC_O10",
          {Ate(pl_005f), "qUnid_O11 vUnid_O12 pIPI_O13"},
          {Desde(pl_006e), "pIPI_O13 qUnid_O11 vUnid_O12"},
          "vIPI_O14",
      }))),
      Quando("CST_O09", "01 02 03 04 05 51 52 53 54 55", Ipi(Sempre("IPINT", {"CST_O09"}))),
  });
}

Linha ConvPartP() { return GrupoInteiro("P", "II"); }

// PIS and COFINS have the same four forms, chosen by the same codes.
struct Contribuicao {
  std::string_view tag;
  // The id of the field that holds the code, such as CST_Q06, and not a code.
  std::string_view cst;
  Linha por_aliquota;
  Linha por_quantidade;
  Linha nao_tributada;
  Linha outras;
};

// Turns the four ready-made forms into the table of one tax. The newer codes depend on the
// package: CST 49 leads to the form outras in pl_005f and from pl_006g, but matches no branch in
// pl_006e, which lies between. CST 05 is the reverse case, left out in pl_005f alone.
Linha TabelaDe(const Contribuicao& contribuicao) {
  // The names bind by position. The last four members have the same type, so reordering them in
  // the struct would swap the forms without a compile error.
  const auto& [tag, cst, por_aliquota, por_quantidade, nao_tributada, outras] = contribuicao;
  const Linha forma = UmDe({
      Quando(cst, "01 02", por_aliquota),
      Quando(cst, "03", por_quantidade),
      Quando(cst, "04 06 07 08 09", nao_tributada),
      {~Em(pl_005f), Quando(cst, "05", nao_tributada)},
      Quando(cst, "99", outras),
      {Em(pl_005f) | Desde(pl_006g),
       Quando(cst, "49 50 51 52 53 54 55 56 60 61 62 63 64 65 66 67 70 71 72 73 74 75 98", outras)},
  });
  // Up to pl_006v the outer element is written even when no form matches; from pl_008a it depends
  // on having content.
  return Sequencia({
      {Ate(pl_006v), Sempre(tag, {forma})},
      {Desde(pl_008a), Elemento(tag, {forma})},
  });
}

Linha ConvPartQ() {
  return TabelaDe({
      "PIS", "CST_Q06",
      Sempre("PISAliq", {"CST_Q06 vBC_Q07 pPIS_Q08 vPIS_Q09"}),
      Sempre("PISQtde", {"CST_Q06 qBCProd_Q10 vAliqProd_Q11 vPIS_Q09"}),
      Sempre("PISNT", {"CST_Q06"}),
      Sempre("PISOutr", {"CST_Q06 vBC_Q07 pPIS_Q08 qBCProd_Q10 vAliqProd_Q11 vPIS_Q09"}),
  });
}

// The fields are spelled out from pl_009g, the first package of this table that lists
// indSomaPISST_R07. ConvPartT changes at the same package for COFINSST.
Linha ConvPartR() {
  return Sequencia({
      {Ate(pl_009), GrupoInteiro("R", "PISST")},
      {Desde(pl_009g), Elemento("PISST", {
          "vBC_R02 pPIS_R03 qBCProd_R04 vAliqProd_R05 vPIS_R06 indSomaPISST_R07",
      })},
  });
}

Linha ConvPartS() {
  return TabelaDe({
      "COFINS", "CST_S06",
      Sempre("COFINSAliq", {"CST_S06 vBC_S07 pCOFINS_S08 vCOFINS_S11"}),
      Sempre("COFINSQtde", {"CST_S06 qBCProd_S09 vAliqProd_S10 vCOFINS_S11"}),
      Sempre("COFINSNT", {"CST_S06"}),
      Sempre("COFINSOutr", {"CST_S06 vBC_S07 pCOFINS_S08 qBCProd_S09 vAliqProd_S10 vCOFINS_S11"}),
  });
}

Linha ConvPartT() {
  return Sequencia({
      {Ate(pl_009), GrupoInteiro("T", "COFINSST")},
      {Desde(pl_009g), Elemento("COFINSST", {
          "vBC_T02 pCOFINS_T03 qBCProd_T04 vAliqProd_T05 vCOFINS_T06 indSomaCOFINSST_T07",
      })},
  });
}

Linha ConvPartU() { return GrupoInteiro("U", "ISSQN"); }

Linha ConvPartNA() {
  return Elemento("ICMSUFDest", {
      "vBCUFDest_NA03",
      {Desde(pl_009), "vBCFCPUFDest_NA04"},
      "pFCPUFDest_NA05 pICMSUFDest_NA07 pICMSInter_NA09 pICMSInterPart_NA11",
      "vFCPUFDest_NA13 vICMSUFDest_NA15 vICMSUFRemet_NA17",
  });
}

}  // namespace

// ISSQN appears twice because its place changed: after COFINSST up to pl_005f, and right after II
// from pl_006e. The two ranges exclude each other, so a package gets it once.
Linha ConvPartImposto() {
  return Sempre("imposto", {
      {Desde(pl_006r), ConvPartM()},
      ConvPartN(),
      ConvPartO(),
      ConvPartP(),
      {Desde(pl_006e), ConvPartU()},
      ConvPartQ(),
      ConvPartR(),
      ConvPartS(),
      ConvPartT(),
      {Ate(pl_005f), ConvPartU()},
      {Desde(pl_008g), ConvPartNA()},
      {Desde(pl_010a), ConvPartUB()},
  });
}

// clang-format on

}  // namespace kmr::nfe::leiaute
