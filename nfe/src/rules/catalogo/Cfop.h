#pragma once

// The rules of an item's CFOP. Its first digit tells the operation: 1, 2 and 3 are entries (from the state, another
// state and abroad), and 5, 6 and 7 the matching exits.

#include "nfe/src/rules/Formas.h"
#include "nfe/src/rules/catalogo/Listas.h"

namespace kmr::nfe::regras {

// --- Direction and destination

inline constexpr Condicao MesmaUf = CamposIguais<"UF_E12", "UF_C12">;
inline constexpr Condicao SemConsumoLocal = Nao<CamposIguais<kUfDeConsumo, "UF_C12">>;

using TkmrNFeGI08 = RejeitaItemSe<ComecaCom<kCfop, "1", "2", "3">, Saida>;
using TkmrNFeGI08_1 = RejeitaItemSe<ComecaCom<kCfop, "5", "6", "7">, Entrada>;
using TkmrNFeGI08_2 = RejeitaItemSe<ComecaCom<kCfop, "3", "7">, Nao<DestinatarioNoExterior>>;
using TkmrNFeGI08_3 = RejeitaItemSe<ComecaCom<kCfop, "5">, Nao<MesmaUf>, Preenchido<"IE_E17">, SemConsumoLocal,
                                    Diferente<"modFrete_X02", "9">>;
using TkmrNFeGI08_4 = RejeitaItemSe<ComecaCom<kCfop, "1">, Nao<MesmaUf>, Preenchido<"IE_C17">, SemConsumoLocal>;
using TkmrNFeGI08_5 = RejeitaItemSe<Nao<ComecaCom<kCfop, "1", "5">>, MesmaUf>;
using TkmrNFeGI08_5_NT005_2013 = RejeitaItemSe<ComecaCom<kCfop, "1", "5">, Nao<OperacaoInterna>, MesmaUf>;
// An export passes this one whatever its destination.
using TkmrNFeGI08_9 = RejeitaItemSe<ComecaCom<kCfop, "3">, Nao<OperacaoComExterior>, Diferente<"UFCons_LA06", "EX">>;
using TkmrNFeGI08_10 = RejeitaItemSe<ComecaCom<kCfop, "2", "6">, Nao<OperacaoInterestadual>>;

// --- Return of goods

using TkmrNFeGI08_12 =
    RejeitaItemSe<Devolucao,
                  Nenhuma<NaLista<kCfop, kCfopsDeDevolucao>, Todas<NaoContribuinte, Igual<kCfop, "1949", "2949">>>>;
using TkmrNFeGI08_13 = RejeitaItemSe<Nenhuma<Devolucao, Complementar>, NaLista<kCfop, kCfopsDeDevolucao>>;

// --- Import and export

template <Literal grupo, Literal... dispensados>
using ImportacaoExige = RejeitaItemSe<ComecaCom<kCfop, "3">, Nao<Informado<grupo>>, Diferente<kCfop, dispensados...>>;

template <Literal uf, Literal local>
using ExportacaoExige = RejeitaItemSe<ComecaCom<kCfop, "7">, Alguma<Vazio<uf>, Vazio<local>>>;

using TkmrNFeGI08_7 = ImportacaoExige<"DI", "3201", "3202", "3503", "3553">;
using TkmrNFeGI08_120_NT005_2013 = ImportacaoExige<"O", "3202", "3211", "3503", "3553", "3949">;
using TkmrNFeGI08_130_NT005_2013 = ImportacaoExige<"P", "3202", "3211", "3503", "3553">;
using TkmrNFeGI08_8 = ExportacaoExige<"UFEmbarq_ZA02", "xLocEmbarq_ZA03">;
using TkmrNFeGI08_8_NT005_2013 = ExportacaoExige<"UFSaidaPais_ZA02", "xLocExporta_ZA03">;
// It reads the current reference, which the earlier rules leave on the last.
// Any referenced NF-e will do: one referenced after it, say a CT-e, does not take it away.
using TkmrNFeI08_190_NT015_002 =
    RejeitaItemSe<Igual<kCfop, "3503", "7501">, Nao<AlgumRegistro<"NREF", Preenchido<"refNFe_BA02">>>>;

}  // namespace kmr::nfe::regras
