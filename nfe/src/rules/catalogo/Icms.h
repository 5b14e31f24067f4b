#pragma once

// The rules of an item's ICMS, and of the share due to the recipient's state (group "NA").

#include "nfe/src/rules/Formas.h"
#include "nfe/src/rules/catalogo/Listas.h"

namespace kmr::nfe::regras {

inline constexpr Condicao DesdeJaneiroDe2016 = EmitidaDesde<"2016-01-01">;
inline constexpr Condicao DesdeJulhoDe2016 = EmitidaDesde<"2016-07-01">;
inline constexpr Condicao Importado = Igual<"orig_N11", "1", "2", "3", "8">;
inline constexpr Condicao VendaDiretaDeVeiculo = Igual<"tpOp_J02", "2", "3">;

// --- Amounts

template <Literal base, Literal aliquota>
double Percentual(const TkmrNFeRule& regra) {
  const double valor = regra.LerValor(base);
  return valor * (regra.LerValor(aliquota) / 100);
}

// The product is divided last, which may round otherwise than Percentual.
double BaseVezesAliquota(const TkmrNFeRule& regra);
double IcmsNaoDiferido(const TkmrNFeRule& regra);

template <Conta conta, Literal campo, Condicao... condicoes>
using ConfereIcms = RejeitaItemSe<condicoes..., Difere<conta, campo, kUmReal>>;

inline constexpr Condicao Diferimento = Igual<"CST_N12", "51">;
inline constexpr Condicao Tributado = Igual<"CST_N12", "00", "10", "20", "70", "90">;

using TkmrNFeGN16a = ConfereIcms<Percentual<"vBC_N15", "pICMS_N16">, "vICMSOp_N16a", Diferimento>;
using TkmrNFeGN16c = ConfereIcms<Percentual<"vICMSOp_N16a", "pDif_N16b">, "vICMSDif_N16c", Diferimento>;
using TkmrNFeGN17 = ConfereIcms<BaseVezesAliquota, "vICMS_N17", Alguma<Tributado, Diferimento>, FinalidadeNormal>;
using TkmrNFeGN17_2 = ConfereIcms<Percentual<"vBC_N15", "pICMS_N16">, "vICMS_N17", Tributado, FinalidadeNormal>;
using TkmrNFeGN17_NT005_2013 = ConfereIcms<IcmsNaoDiferido, "vICMS_N17", Diferimento>;

// --- At most 4 per cent on imported goods sold to a contributor of another state

bool ComplementaNotaAnteriorA2013(const TkmrNFeRule& regra);

template <Condicao origem, Condicao... dispensas>
using QuatroPorCento =
    RejeitaItemSe<Nenhuma<ComplementaNotaAnteriorA2013, Igual<kCfop, "6929", "6107", "6108">, VendaDiretaDeVeiculo,
                          NaLista<kCfop, kCfopsDeRetornoInterestadual>, dispensas...>,
                  ComecaCom<kCfop, "6">, Diferente<"IE_E17", "", "ISENTO">, origem, Tributado,
                  EmitidaDesde<"2013-01-01">, MaiorQue<Valor<"pICMS_N16">, 4>>;

using TkmrNFeGN16_NT005_2012 = QuatroPorCento<Igual<"orig_N11", "1", "2", "3">, NaLista<kProdutoAnp, kGasNatural>>;
using TkmrNFeGN16_NT006_2013 = QuatroPorCento<Importado>;
using TkmrNFeGN16_04 = QuatroPorCento<Igual<"orig_N11", "1", "2", "3">, NaoContribuinte>;

// --- Relief for the free-trade zone of Manaus

inline constexpr Condicao Suframa = Igual<"motDesICMS_N28", "7">;

using TkmrNFeGN28 = RejeitaItemSe<Suframa, Vazio<"ISUF_E18">>;
using TkmrNFeGN28_NT003_2012 = RejeitaItemSe<Suframa, Vazio<"ISUF_E18">, Nao<ComecaCom<kCfop, "1", "2">>>;
using TkmrNFeGN28_1 = RejeitaItemSe<Suframa, Diferente<kCfop, "6109", "6110">>;
using TkmrNFeGN28_1_NT003_2012 = RejeitaItemSe<Suframa, Nao<NaLista<kCfop, kCfopsDaZonaFranca2012>>>;
using TkmrNFeGN28_2_NT005_2013 = RejeitaItemSe<Suframa, Nao<NaLista<kCfop, kCfopsDaZonaFranca2013>>>;
// It rejects nothing: the layout of its manuals has no field for the relief that it would ask for.
using TkmrNFeGN28_2 = RejeitaItemSe<Nunca>;

// --- Tax situation

inline constexpr Condicao ConsertoOuDemonstracao = Igual<kCfop, "5915", "5916", "6915", "6916", "5912", "5913">;
inline constexpr Condicao SujeitoASubstituicao =
    Alguma<Igual<"CST_N12", "10", "30", "60", "70", "90">, Igual<"CSOSN_N12a", "201", "202", "203", "500", "900">>;

using TkmrNFeGN12 =
    RejeitaItemSe<ComecaCom<kCfop, "7">, Alguma<Todas<Igual<"CRT_C21", "3">, Diferente<"CST_N12", "41">>,
                                                Todas<Igual<"CRT_C21", "1">, Diferente<"CSOSN_N12a", "300">>>>;
// The CSTs that a sale to a non-contributor may carry. An item without a CST is a service, or has a CSOSN, which
// N12a.70 judges.
inline constexpr Condicao CstDeNaoContribuinte = Igual<"CST_N12", "", "00", "20", "40", "41", "60">;

// A note whose first item is a vehicle is not judged. Of the others, each item is exempt on its own: one vehicle sold
// directly, or one item for repair or display, does not excuse the rest.
using TkmrNFeN12_70_NT003_2015 =
    RejeitaSe<DesdeJulhoDe2016, NoPrimeiroItem<Nao<Informado<"J">>>, Nao<Entrada>, NaoContribuinte,
              AlgumItem<Nao<CstDeNaoContribuinte>, Nenhuma<VendaDiretaDeVeiculo, ConsertoOuDemonstracao>>>;
using TkmrNFeN12_80_NT003_2015 =
    RejeitaSe<ContribuinteIsento, DesdeJulhoDe2016,
              AlgumItem<Alguma<Todas<Igual<"CST_N12", "50">, Nao<ConsertoOuDemonstracao>>, Diferimento>>>;
using TkmrNFeN12a_70_NT003_2015 =
    RejeitaSe<DesdeJulhoDe2016, NaoContribuinte, Nao<Entrada>,
              AlgumItem<Diferente<"CSOSN_N12a", "", "102", "103", "300", "400", "500">, Nao<ConsertoOuDemonstracao>>>;
using TkmrNFeN23_10_NT003_2015 =
    RejeitaSe<EmitidaDesde<"2016-04-01">,
              AlgumItem<Nao<Informado<"NA">>, Vazio<"CEST_I05c">, Nao<ValorIgual<"vICMSST_N23", 0>>,
                        SujeitoASubstituicao, Vazio<"UFST_N24">>>;

// --- The share of the recipient's state

// A return whose references are all keys of notes from before 2016. A reference without a key throws, as a key that
// does not decode.
bool DevolveNotasAnterioresA2016(const TkmrNFeRule& regra);
bool PartilhaDeOutroAno(const TkmrNFeRule& regra);
bool FundoDePobrezaErrado(const TkmrNFeRule& regra);

inline constexpr Literal kAliquotaInterestadual = "pICMSInter_NA09";
inline constexpr Condicao VendaAConsumidorDeOutraUf = Todas<OperacaoInterestadual, ConsumidorFinal, NaoContribuinte>;
inline constexpr Condicao EntregaNaUfDoEmitente = CamposIguais<"UF_C12", "UF_G09">;
inline constexpr Condicao Retorno = NaLista<kCfop, kCfopsDeRetorno>;
inline constexpr Condicao EntradaDeRetorno = Todas<Devolucao, Entrada, Retorno>;
inline constexpr Condicao SemPartilha =
    Alguma<Preenchido<"vBC_U02">, NaLista<"cProdANP_LA02", kCombustiveisSemPartilha>>;
inline constexpr Condicao DoSulOuSudeste = NaLista<"UF_C12", kUfsDoSulESudeste>;
inline constexpr Condicao ParaNorteOuNordeste = NaLista<"UF_E12", kUfsDoNorteENordeste>;
inline constexpr Condicao AliquotaAcimaDaRota =
    Alguma<MaiorQue<Valor<kAliquotaInterestadual>, 12>,
           Todas<MaiorQue<Valor<kAliquotaInterestadual>, 7>, DoSulOuSudeste, ParaNorteOuNordeste>>;
inline constexpr Condicao AliquotaDaRota =
    Alguma<ValorIgual<kAliquotaInterestadual, 4, 12>,
           Todas<ValorIgual<kAliquotaInterestadual, 7>, Alguma<DoSulOuSudeste, ParaNorteOuNordeste>>>;

using TkmrNFeN16_20_NT003_2015 =
    RejeitaItemSe<Nenhuma<EntregaNaUfDoEmitente, NaoContribuinte, VendaDiretaDeVeiculo, Devolucao>,
                  ComecaCom<kCfop, "6">, Nao<Importado>, AliquotaAcimaDaRota>;
// Every item needs the group, or a reason to go without it, tried in this order.
inline constexpr Condicao DispensaDaPartilha = Alguma<Informado<"NA">, SemPartilha, Preenchido<"UFST_N24">, Retorno,
                                                      DevolveNotasAnterioresA2016, EntregaNaUfDoEmitente>;

using TkmrNFeNA01_20_NT003_2015 =
    RejeitaSe<Nao<Entrada>, VendaAConsumidorDeOutraUf, DesdeJulhoDe2016, Nao<TodoItem<DispensaDaPartilha>>>;
using TkmrNFeNA01_30_NT003_2015 =
    RejeitaSe<DesdeJaneiroDe2016, AlgumItem<Informado<"NA">, Alguma<Nao<VendaAConsumidorDeOutraUf>, SemPartilha>>>;
using TkmrNFeNA09_10_NT003_2015 =
    RejeitaItemSe<ValorIgual<kAliquotaInterestadual, 4>, Nao<Importado>, DesdeJulhoDe2016>;
// Imported goods go at 4 per cent, and only they: GNA09.10 refuses that rate to the others, this one 7 and 12 to them.
using TkmrNFeNA09_20_NT003_2015 = RejeitaItemSe<ValorIgual<kAliquotaInterestadual, 7, 12>, Importado, DesdeJulhoDe2016>;
using TkmrNFeNA09_30_NT003_2015 =
    RejeitaSe<DesdeJulhoDe2016,
              AlgumItem<Nao<EntradaDeRetorno>, Preenchido<kAliquotaInterestadual>, Nao<AliquotaDaRota>>>;
using TkmrNFeNA11_10_NT003_2015 =
    RejeitaItemSe<DesdeJaneiroDe2016, Preenchido<"pICMSInterPart_NA11">, PartilhaDeOutroAno>;
using TkmrNFeNA13_10_NT003_2015 = RejeitaSe<DesdeJaneiroDe2016, AlgumItem<FundoDePobrezaErrado>>;

}  // namespace kmr::nfe::regras
