#pragma once

// The fields of an item and of its details. Templates rely on the names, misspelt ones included, and their order.
// A row with no tag is filled by the link to the master or by the code of CargaDaNota.

#include "nfe/src/danfe/carga/Campos.h"

namespace kmr::nfe::danfe::campos {

using enum Forma;

// From "det".
inline constexpr Campo kItens[] = {
    {"nNF"},
    {"Item"},
    {"ItemCodigo", "", "cProd"},
    {"ItemEAN", "", "cEAN"},
    {"ItemNCM", "", "NCM"},
    {"ItemCEST", "", "CEST"},
    {"ItemDescricao", "", "xProd", kLinhas},
    {"ItemCST", "", "CST"},
    {"ItemORIG", "", "orig"},
    {"ItemCFOP", "", "CFOP"},
    {"ItemUnidade", "", "uCom"},
    {"ItemQuantidade", "", "qCom", kValor},
    {"ItemVUnit", "", "vUnCom", kValor},
    {"ItemUnidadeTributada"},
    {"ItemQuantidadeTributada"},
    {"ItemVUnitTributado"},
    {"ItemVTotal", "", "vProd", kValor},
    {"ItemEANTributada", "", "cEANTrib"},
    {"ItemBCalcIcms", "ICMS", "vBC", kValor},
    {"ItemVIcms", "ICMS", "vICMS", kValor},
    {"ItemVIPI", "", "vIPI", kValor},
    {"ItemPDevol", "", "pDevol"},
    {"ItemVIPIDevol", "", "vIPIDevol"},
    {"ItemAliqIcms", "ICMS", "pICMS", kValor},
    {"ItemAliqIPI", "", "pIPI", kValor},
    {.nome = "ItemObs", .tamanho = 500},
    {"ItemNLote", "", "nLote"},
    {"ItemQLote", "", "qLote", kTexto, kAntesDo60},
    {.nome = "ItemQLote", .niveis = kDesdeO60},
    {"ItemDFab", "", "dFab", kTexto, kAntesDo60},
    {.nome = "ItemDFab", .niveis = kDesdeO60},
    {"ItemDVal", "", "dVal", kTexto, kAntesDo60},
    {.nome = "ItemDVal", .niveis = kDesdeO60},
    {"ItemVPMC", "", "vPMC", kValor},
    {"ItemCProdANVISA", "", "cProdANVISA", kTexto, kDesdeO60},
    {"ItemClEnq", "", "clEnq"},
    {"ItemCNPJProd", "", "CNPJProd"},
    {"ItemCSelo", "", "cSelo"},
    {"ItemQCelo", "", "qSelo"},
    {"ItemCEnq", "", "cEnq"},
    {"ItemVPIS", "PIS", "vPIS", kValor},
    {"ItemBCalcPIS", "PIS", "vBC", kValor},
    {"ItemAliqPIS", "PIS", "pPIS", kValor},
    {"ItemCSTPIS", "PIS", "CST", kValor},
    {"ItemQBCProdPIS", "PIS", "qBCProd", kValor},
    {"ItemVAliqProdPIS", "PIS", "vAliqProd", kValor},
    {"ItemVCOFINS", "COFINS", "vCOFINS", kValor},
    {"ItemBCalcCOFINS", "COFINS", "vBC", kValor},
    {"ItemAliqCOFINS", "COFINS", "pCOFINS", kValor},
    {"ItemCSTCOFINS", "COFINS", "CST", kValor},
    {"ItemQBCProdCOFINS", "COFINS", "qBCProd", kValor},
    {"ItemVAliqProdCOFINS", "COFINS", "vAliqProd", kValor},
    {"ItemBCalcIcmsST", "ICMS", "vBCST", kValor},
    {"ItemAliqIcmsST", "ICMS", "pICMSST", kValor},
    {"ItemVIcmsST", "ICMS", "vICMSST", kValor},
    {"ItemVDesc", "", "vDesc", kValor},
    {"ItemVSeg", "", "vSeg", kValor},
    {"ItemVFrete", "", "vFrete", kValor},
    {"ItemVOutro", "", "vOutro", kValor},
    {"ItemVTotTrib", "", "vTotTrib", kValor},
    {"ItemNFCI", "", "nFCI"},
    {"ItemPedido", "", "xPed"},
    {"ItemIIVBC", "II", "vBC", kValor},
    {"ItemIIvIOF", "II", "vIOF", kValor},
    {"ItemIIvDespAdu", "II", "vDespAdu", kValor},
    {"ItemIIvII", "II", "vII", kValor},
    {"ItemEX_TIPI", "", "EXTIPI"},
    {"ItemNumeroPed", "", "nItemPed"},
    {"ItemPercMargemValorAdiICMSST", "ICMS", "pMVAST", kValor},
    {"ItemVIcmsDesonerado", "ICMS", "vICMSDeson", kValor},
    {"ItemMotivoDesoneracaoICMS", "ICMS", "motDesICMS"},
    {"ItemBcalcFCP", "ICMS", "vBCFCP", kValor, kDesdeO60},
    {"ItemAliqFCP", "ICMS", "pFCP", kValor, kDesdeO60},
    {"ItemVFCP", "ICMS", "vFCP", kValor, kDesdeO60},
    {"ItemPRedBcEfet", "ICMS", "pRedBCEfet", kValor, kDesdeO60},
    {"ItemVBcEfet", "ICMS", "vBCEfet", kValor, kDesdeO60},
    {"ItemPImcsEfet", "ICMS", "pICMSEfet", kValor, kDesdeO60},
    {"ItemVIcmsEfet", "ICMS", "vICMSEfet", kValor, kDesdeO60},
    {"ItemBcalcFCPST", "ICMS", "vBCFCPST", kValor, kDesdeO60},
    {"ItemAliqFCPST", "ICMS", "pFCPST", kValor, kDesdeO60},
    {"ItemVFCPST", "ICMS", "vFCPST", kValor, kDesdeO60},
    {"ItemBcalcFCPSTRet", "ICMS", "vBCFCPSTRet", kValor, kDesdeO60},
    {"ItemAliqFCPSTRet", "ICMS", "pFCPSTRet", kValor, kDesdeO60},
    {"ItemVFCPSTRet", "ICMS", "vFCPSTRet", kValor, kDesdeO60},
    {"ItemAliqSuport", "ICMS", "pST", kValor, kDesdeO60},
    {"ItemXMotivoIsencao", "", "xMotivoIsencao", kTexto, kDesdeO60},
    {"ItemVBCSTRet", "ICMS", "vBCSTRet", kValor, kDesdeO60},
    {"ItemVICMSSubstituto", "ICMS", "vICMSSubstituto", kValor, kDesdeO60},
    {"ItemCBarra", "", "cBarra"},
    {"ItemCBarraTributada", "", "cBarraTrib"},
    {"ItemPCredSN", "ICMS", "pCredSN", kValor, kDesdeO60},
    {"ItemVCredICMSSN", "ICMS", "vCredICMSSN", kValor, kDesdeO60},
};

// From "med".
inline constexpr Campo kMed[] = {
    {"Item"},
    {"nLote", "", "nLote"},
    {"qLote", "", "qLote"},
    {"dFab", "", "dFab", kData},
    {"dVal", "", "dVal", kData},
    {"vPMC", "", "vPMC", kValor},
};

// From "rastro".
inline constexpr Campo kRastro[] = {
    {"Item"},
    {"nLote", "", "nLote"},
    {"qLote", "", "qLote"},
    {"dFab", "", "dFab", kData},
    {"dVal", "", "dVal", kData},
    {"cAgreg", "", "cAgreg"},
};

// From "veicProd".
inline constexpr Campo kVeic[] = {
    {"Item"},
    {"tpOp", "", "tpOp"},
    {"chassi", "", "chassi"},
    {"cCor", "", "cCor"},
    {"xCor", "", "xCor"},
    {"pot", "", "pot"},
    {"pesoL", "", "pesoL"},
    {"pesoB", "", "pesoB"},
    {"nSerie", "", "nSerie"},
    {"tpComb", "", "tpComb"},
    {"nMotor", "", "nMotor"},
    {"CMT", "", "CMT"},
    {"dist", "", "dist"},
    {"RENAVAM", "", "RENAVAM"},
    {"anoMod", "", "anoMod"},
    {"anoFab", "", "anoFab"},
    {"tpPint", "", "tpPint"},
    {"tpVeic", "", "tpVeic"},
    {"espVeic", "", "espVeic"},
    {"VIN", "", "VIN"},
    {"condVeic", "", "condVeic"},
    {"cMod", "", "cMod"},
    {"cilin", "", "cilin"},
    {"lota", "", "lota"},
    {"cCorDENATRAN", "", "cCorDENATRAN"},
};

// From "DI"; a record is one addition of a declaration.
inline constexpr Campo kDeclaracoesImportacao[] = {
    {"Item"},
    {"nDI", "", "nDI"},
    {"dDI", "", "dDI", kData},
    {"xLocDesemb", "", "xLocDesemb"},
    {"UFDesemb", "", "UFDesemb"},
    {"dDesemb", "", "dDesemb", kData},
    {"tpViaTransp", "", "tpViaTransp"},
    {"vAFRMM", "", "vAFRMM", kValor},
    {"tpIntermedio", "", "tpIntermedio"},
    {"CNPJ", "", "CNPJ"},
    {"UFTerceiro", "", "UFTerceiro"},
    {"cExportador", "", "cExportador"},
    {"nAdicao"},
    {"nSeqAdic"},
    {"cFabricante"},
    {"vDescDI"},
    {"nDraw"},
};

// The rest of that record, from "adi".
inline constexpr Campo kAdicao[] = {
    {"nAdicao", "", "nAdicao"},         {"nSeqAdic", "", "nSeqAdic"}, {"cFabricante", "", "cFabricante"},
    {"vDescDI", "", "vDescDI", kValor}, {"nDraw", "", "nDraw"},
};

// More of the item, loaded only on request.
inline constexpr Campo kUnidadeTributada[] = {
    {"ItemUnidadeTributada", "", "uTrib"},
    {"ItemQuantidadeTributada", "", "qTrib", kValor},
    {"ItemVUnitTributado", "", "vUnTrib", kValor},
};

}  // namespace kmr::nfe::danfe::campos
