/*
 * Constant tables that tell DefinirCampos which fields to declare and PreencherCampos where to
 * read them, so a plain field takes a row and no code. kDados is read from the whole infNFe and
 * therefore names a group for its tags, whereas the detail tables leave the group empty because
 * their source is already the element itself. A name may stand twice if the level ranges do not
 * overlap: vTroco has one row up to vm50a and another for vm60, so no level declares it twice.
 */
#pragma once

// The fields of a note and of its details other than the items. Templates rely on the names and their order.
// A row with no tag is filled by the link to the master or by the code of CargaDaNota.

#include "nfe/src/danfe/carga/Campos.h"

namespace kmr::nfe::danfe::campos {

using enum Forma;

// From "infNFe".
inline constexpr Campo kDados[] = {
    {"CodBarra"},
    {"CodBarraDadosNFe"},
    {"NatOper", "ide", "natOp"},
    {"Serie", "ide", "serie"},
    {"DtEmissao"},
    {"DtSaida"},
    {"nNF"},
    {"nTpNF"},
    {"tpEmis", "ide", "tpEmis"},
    {"EmitNome", "emit", "xNome"},
    {"EmitCNPJ", "emit", "CPF|CNPJ"},
    {"EmitIE", "emit", "IE"},
    {"EmitIEST", "emit", "IEST"},
    {"EmitLogradouro", "emit", "xLgr"},
    {"EmitEnd"},
    {"EmitNumero", "emit", "nro"},
    {"EmitBairro", "emit", "xBairro"},
    {"EmitMun", "emit", "xMun"},
    {"EmitUF", "emit", "UF"},
    {"EmitCep", "emit", "CEP"},
    {"EmitIM", "emit", "IM"},
    {"EmitFone", "emit", "fone"},
    {"EmitPais", "emit", "xPais"},
    {"EmitFantasia", "emit", "xFant"},
    {"EmitCRT", "emit", "CRT"},
    {"LogotipoEmitente"},
    {"DestNome", "dest", "xNome"},
    {"DestCNPJ", "dest", "idEstrangeiro|CNPJ|CPF"},
    {"DestIE", "dest", "IE"},
    {"DestIndIE", "dest", "indIEDest"},
    {"DestLogradouro", "dest", "xLgr"},
    {"DestEnd"},
    {"DestNumero", "dest", "nro"},
    {"DestBairro", "dest", "xBairro"},
    {"DestMun", "dest", "xMun"},
    {"DestUF", "dest", "UF"},
    {"DestCep", "dest", "CEP"},
    {"DestFoneFax", "dest", "fone"},
    {"DestPais", "dest", "xPais"},
    {"DestEmail", "dest", "email"},
    {"BaseCalcIcms", "total", "vBC", kValor},
    {"ValorIcms", "total", "vICMS", kValor},
    {"BaseCalcIcmsSubs", "total", "vBCST", kValor},
    {"ValorIcmsSubs", "total", "vST", kValor},
    {"ValorIcmsDeson", "total", "vICMSDeson", kValor},
    {"ValorFCP", "total", "vFCP", kValor},
    {"ValorFCPST", "total", "vFCPST", kValor},
    {"ValorFCPSTRet", "total", "vFCPSTRet", kValor},
    {"ValorTotProd", "total", "vProd", kValor},
    {"ValorFrete", "total", "vFrete", kValor},
    {"ValorSeguro", "total", "vSeg", kValor},
    {"Desconto", "total", "vDesc", kValor},
    {"OutrasDesp", "total", "vOutro", kValor},
    {"ValorIPI", "total", "vIPI", kValor},
    {"ValorIPIDevol", "total", "vIPIDevol", kValor},
    {"ValorII", "total", "vII", kValor},
    {"ValorTotNota", "total", "vNF", kValor},
    {"BaseCalcISSQN", "ISSQNtot", "vBC", kValor},
    {"ValorTotServ", "ISSQNtot", "vServ", kValor},
    {"ValorTotISSQN", "ISSQNtot", "vISS", kValor},
    {"ValorTotCOFINS", "total", "vCOFINS", kValor},
    {"ValorTotPIS", "total", "vPIS", kValor},
    {"ValorTotTrib", "total", "vTotTrib", kValor},
    {"vISSRet", "ISSQNtot", "vISSRet", kValor},
    {"TraModFrete", "transp", "modFrete"},
    {"TraCNPJ", "transporta", "CNPJ|CPF"},
    {"TraNome", "transporta", "xNome"},
    {"TraIE", "transporta", "IE"},
    {"TraEnd", "transporta", "xEnder"},
    {"TraMun", "transporta", "xMun"},
    {"TraUF", "transporta", "UF"},
    {"TraDescMod"},
    {"VeiCodigoANTT"},
    {"VeiPlaca"},
    {"VeiUF"},
    {"VolQuantidade"},
    {"VolEspecie"},
    {"VolMarca"},
    {"VolNumeracao"},
    {"VolPesoBruto"},
    {"VolPesoLiquido"},
    {.nome = "ContinuaObsContribuinte", .tamanho = 8000},
    {.nome = "ObsContribuinte", .tamanho = 8000},
    {"nProt"},
    {"dhRecbto"},
    {"nProtEpec"},
    {"FraseHomologacao"},
    {"FraseContingencia"},
    {"DestComplemento", "dest", "xCpl"},
    {"EmitComplemento", "emit", "xCpl"},
    {"IdentCampo"},
    {"ContCampo"},
    {"EntCNPJ", "entrega", "CNPJ|CPF"},
    {"EntEnd", "entrega", "xLgr"},
    {"EntNumero", "entrega", "nro"},
    {"EntComplemento", "entrega", "xCpl"},
    {"EntBairro", "entrega", "xBairro"},
    {"EntMun", "entrega", "xMun"},
    {"EntUF", "entrega", "UF"},
    {"JustContingencia"},
    {"dhContingencia"},
    {"hSaida"},
    {"indPag", "ide", "indPag"},
    {"imprimirDuplicata"},
    {"vICMSUFDest", "total", "vICMSUFDest", kValor},
    {"vFCPUFDest", "total", "vFCPUFDest", kValor},
    {"vICMSUFRemet", "total", "vICMSUFRemet", kValor},
    {"TarjaCancelada"},
    {"vRetPIS", "retTrib", "vRetPIS", kValor},
    {"vRetCOFINS", "retTrib", "vRetCOFINS", kValor},
    {"vRetCSLL", "retTrib", "vRetCSLL", kValor},
    {"vBCIRRF", "retTrib", "vBCIRRF", kValor},
    {"vIRRF", "retTrib", "vIRRF", kValor},
    {"vBCRetPrev", "retTrib", "vBCRetPrev", kValor},
    {"vRetPrev", "retTrib", "vRetPrev", kValor},
    {.nome = "vTroco", .forma = kValor, .niveis = kAntesDo60},
    {"vTroco", "pag", "vTroco", kValor, kDesdeO60},
    {"imprimirLocalRetiradaEntrega"},
    {"xMsg"},
    {"ConfigTextoRodapeEsq"},
    {"ConfigTextoRodapeDir"},
    {"TarjaDenegada"},
    {"cNF", "ide", "cNF"},
    {"TotalItemBCalcIcms"},
    {"TotalItemBCalcPIS"},
    {"TotalItemBCalcCOFINS"},
    {"TotalItemBCalcIcmsST"},
    {"TotalItemBcalcFCP"},
    {"TotalItemBcalcFCPST"},
    {"TotalItemBcalcFCPSTRet"},
    {"TotalItemVBcEfet"},
    {"TotalItemVBCSTRet"},
    {"TotalItemIIvBC"},
    {"EmailEmitente"},
    {"ImprimirFrenteVerso"},
    {"ImprimirVlrTotalDanfeSimplific"},
    {"ExibirAcrescimoEDesconto"},
};

// From "vol".
inline constexpr Campo kVolume[] = {
    {"nNF"},
    {"VolQuantidade", "", "qVol"},
    {"VolEspecie", "", "esp"},
    {"VolMarca", "", "marca"},
    {"VolNumeracao", "", "nVol"},
    {"VolPesoBruto", "", "pesoB", kValorOuVazio},
    {"VolPesoLiquido", "", "pesoL", kValorOuVazio},
};

// This and the next four are from "NFref", whichever kind of document it refers to.
inline constexpr Campo kRefNFe[] = {
    {"nNF"},
    {"ChaveNFeRef", "", "refNFe"},
    {"ChaveNFeSigRef", "", "refNFeSig"},
};

// nNF and NumeroNF1ARef are different numbers: the first has no tag and is inherited from the note
// being printed, the second is the text of the tag nNF inside the reference. With no group, a tag
// is looked up anywhere below NFref, and the element around it plays no part. PopulaReferencias
// appends a record here for every NFref, so one that holds just a refNFe still yields a record,
// with nothing but the inherited nNF.
inline constexpr Campo kRefNF1A[] = {
    {"nNF"},
    {"UFNF1ARef", "", "cUF"},
    {"AnoMesNF1ARef", "", "AAMM"},
    {"ModeloNF1ARef", "", "mod"},
    {"SerieNF1ARef", "", "serie"},
    {"NumeroNF1ARef", "", "nNF"},
    {"CNPJNF1ARef", "", "CNPJ"},
};

// CNPJ|CPF is resolved from left to right: CPF is read only when CNPJ is absent or blank. A
// reference with just a CPF of 11 digits puts those 11 digits in CNPJNFProdutorRef, so code that
// uses the field cannot count on 14. The tags cUF, AAMM, mod, serie and nNF are read by kRefNF1A
// too, so a reference that carries them fills a record in both datasets.
inline constexpr Campo kRefProdutor[] = {
    {"nNF"},
    {"UFNFProdutorRef", "", "cUF"},
    {"AnoMesNFProdutorRef", "", "AAMM"},
    {"ModeloNFProdutorRef", "", "mod"},
    {"SerieNFProdutorRef", "", "serie"},
    {"NumeroNFProdutorRef", "", "nNF"},
    {"IENFProdutorRef", "", "IE"},
    {"CNPJNFProdutorRef", "", "CNPJ|CPF"},
};

// Rows that give no form default to kTexto, so leading zeros survive: an nCOO of 000123 is stored
// as 000123. With kValor the text would go through FormatarValor instead, and an absent tag would
// no longer leave the field empty. The tag mod also feeds kRefNF1A and kRefProdutor, while nECF
// and nCOO are read here alone.
inline constexpr Campo kRefCupomFiscal[] = {
    {"nNF"},
    {"NumeroECFCupomFiscalRef", "", "nECF"},
    {"NumeroCOOCupomFiscalRef", "", "nCOO"},
    {"ModeloCupomFiscalRef", "", "mod"},
};

// The key is stored whole, since only kTextoCortado shortens a value to the size of its field. A
// note with two references, the first to an NF-e and the second to a CT-e, gets two records here:
// one with nothing but nNF, then one with the key.
inline constexpr Campo kRefCTe[] = {
    {"nNF"},
    {"ChaveCTeRef", "", "refCTe"},
};

// From "dup".
inline constexpr Campo kCobranca[] = {
    {"nNF"},
    {"NumDuplicata", "", "nDup"},
    {"DtVencimento", "", "dVenc", kVencimento},
    {"ValorDuplicata", "", "vDup", kValor},
    {"Handle_Duplicata"},
};

// From "fat".
inline constexpr Campo kFatura[] = {
    {"nNF"},
    {"NumeroFatura", "", "nFat"},
    {"valorOriginalFatura", "", "vOrig", kValor},
    {"ValorDesconto", "", "vDesc", kValor},
    {"ValorLiquido", "", "vLiq", kValor},
};

// From "detPag".
inline constexpr Campo kPagamento[] = {
    {"nNF"},
    {"indPag", "", "indPag"},
    {"tPag", "", "tPag"},
    {"xPag", "", "xPag"},
    {"vPag", "", "vPag", kValor},
    {"tpIntegra", "", "tpIntegra"},
    {"CNPJ", "", "CNPJ"},
    {"tBand", "", "tBand"},
    {"cAut", "", "cAut"},
};

// From "retirada" or "entrega".
inline constexpr Campo kLocal[] = {
    {"nNF"},
    {"CnpjCpf", "", "CNPJ|CPF"},
    {"xNome", "", "xNome"},
    {"xLgr", "", "xLgr"},
    {"nro", "", "nro"},
    {"xCpl", "", "xCpl"},
    {"xBairro", "", "xBairro"},
    {"cMun", "", "cMun"},
    {"xMun", "", "xMun"},
    {"UF", "", "UF"},
    {"CEP", "", "CEP"},
    {"cPais", "", "cPais"},
    {"xPais", "", "xPais"},
    {"fone", "", "fone"},
    {"email", "", "email"},
    {"IE", "", "IE"},
};

// Neither xCampo nor xTexto names a tag, so PreencherCampos gets an empty text for both and writes
// nothing. The rows are still needed, because DefinirCampos declares the fields from them. Code
// that stores the values has to use these exact names, so a renamed field must be changed there as
// well as in the templates.
inline constexpr Campo kObsCont[] = {
    {"nNF"},
    {"xCampo"},
    {"xTexto"},
};

}  // namespace kmr::nfe::danfe::campos
