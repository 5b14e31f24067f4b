/*
 * Rejects a note because of one of its items, each rule being a list of conditions that must all
 * hold for the same item. A leading condition such as Preenchido therefore narrows a rule to the
 * items that carry the field. Rules can share a field: an item with NCM "00" passes the length
 * check of TkmrNFeGI05_2, but TkmrNFeGI05_3 rejects it unless finNFe_B25 is "3". The functions
 * keep no state and read whatever record is current.
 */
#pragma once

// The rules of an item's product, import, export and fuel data. Of a repeating group they read the item's first record.

#include "nfe/src/common/utils/Datas.h"
#include "nfe/src/rules/Formas.h"
#include "nfe/src/rules/catalogo/Listas.h"
#include "platform/runtime/DateTime.h"

namespace kmr::nfe::regras {

// --- Product

template <Literal campo>
bool GtinInvalido(const TkmrNFeRule& regra) {
  // Neither rule that uses this asks first whether the field is filled, so ValidarGTIN alone
  // decides whether an item without a code passes.
  return !ValidarGTIN(regra.Ler(campo));
}

using TkmrNFeGI03 = RejeitaItemSe<GtinInvalido<"cEAN_I03">>;
using TkmrNFeGI12 = RejeitaItemSe<GtinInvalido<"cEANTrib_I12">>;
using TkmrNFeGI05_2 = RejeitaItemSe<Diferente<"NCM_I05", "00">, Nao<TemTamanho<"NCM_I05", 8>>>;
using TkmrNFeGI05_3 = RejeitaItemSe<Igual<"NCM_I05", "00">, Diferente<"finNFe_B25", "3">>;
using TkmrNFeGI05_10 = TkmrNFeGI05_2;
using TkmrNFeGI17_10 = RejeitaItemSe<Preenchido<"vDesc_I17">, ValorSupera<"vDesc_I17", "vProd_I11">>;
using TkmrNFeGLB01_3 = RejeitaItemSe<Preenchido<"nRECOPI_LB01">, Nao<TemTamanho<"nRECOPI_LB01", 20>>>;

// --- Import

// After today, or six years ago or more.
inline bool DesembaracoForaDoPrazo(const TkmrNFeRule& regra) {
  const double dias = platform::Today() - DataXmlToDateTime(regra.Ler("dDesemb_I23"));
  // The limit is 2191.5 days, so a clearance 2191 days old passes and one of 2192 is rejected.
  // Today's date gives 0 and passes; tomorrow's gives -1 and is rejected.
  return dias < 0 || dias >= 6 * 365.25;
}

// Shared by TkmrNFeGI23_d and TkmrNFeGI23_e, so the third party's CNPJ and state become mandatory
// under the same two values.
inline constexpr Condicao ImportacaoParaTerceiro = Igual<"tpIntermedio_I23c", "2", "3">;

using TkmrNFeGI01 = RejeitaItemSe<MaisRegistrosQue<"DI", 100>>;
using TkmrNFeGI18 = RejeitaItemSe<MaisRegistrosQue<"ADI", 100>>;
using TkmrNFeGI23_10 = RejeitaItemSe<Preenchido<"dDesemb_I23">, DesembaracoForaDoPrazo>;
using TkmrNFeGI23_b = RejeitaItemSe<Igual<"tpViaTransp_I23a", "1">, Vazio<"vAFRMM_I23b">>;
using TkmrNFeGI23_d = RejeitaItemSe<Vazio<"CNPJ_I23d">, ImportacaoParaTerceiro>;
using TkmrNFeGI23d_1 = RejeitaItemSe<CnpjInvalido<"CNPJ_I23d">>;
using TkmrNFeGI23_e = RejeitaItemSe<Vazio<"UFTerceiro_I23e">, ImportacaoParaTerceiro>;
using TkmrNFeGI29_a = RejeitaItemSe<Vazio<"nDraw_I29a">, Igual<kCfop, "3127", "3211">>;

// --- Export

// Every item is opened with a blank record, so counting records would not tell.
inline constexpr Condicao TemDetalheDeExportacao =
    AlgumRegistro<"DETEXPORT", Alguma<Informado<"DETEXPORT">, Informado<"EXPORTIND">>>;

inline bool ExportacaoIndiretaDeOutroModelo(const TkmrNFeRule& regra) {
  // In an access key the state (2 digits), year and month (4) and CNPJ (14) come first, so the
  // model is at positions 21 and 22. An empty key cannot match "55", which is why TkmrNFeGI54_1
  // also requires the field to be filled.
  return platform::Copy(regra.Ler("chNFe_I54"), 21, 2) != "55";
}

using TkmrNFeGI50 = RejeitaItemSe<TemDetalheDeExportacao, Nao<ComecaCom<kCfop, "3", "7">>>;
using TkmrNFeGI51 = RejeitaItemSe<Vazio<"nDraw_I51">, Igual<kCfop, "7127", "7211">>;
using TkmrNFeGI54 = RejeitaItemSe<ChaveInvalida<"chNFe_I54">>;
using TkmrNFeGI54_1 = RejeitaItemSe<Preenchido<"chNFe_I54">, ExportacaoIndiretaDeOutroModelo>;

// --- Fuel

using TkmrNFeGL101_NT003_2012 = RejeitaItemSe<NaLista<kCfop, kCfopsDeCombustivel>, Vazio<kProdutoAnp>>;
using TkmrNFeGL102a = RejeitaItemSe<Diferente<"cProdANP_LA02", "210203001">, Preenchido<"pMixGN_LA03">>;
using TkmrNFeGLA11_10 = RejeitaItemSe<Preenchido<"nBico_LA12">, Diferente<kCfop, "5656", "5667">>;
using TkmrNFeGLA16_10 = RejeitaItemSe<Preenchido<"vEncFin_LA16">, Nao<ValorSupera<"vEncFin_LA16", "vEncIni_LA15">>>;

}  // namespace kmr::nfe::regras
