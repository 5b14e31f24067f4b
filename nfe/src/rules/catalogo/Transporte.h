/*
 * Rejects notes whose carrier, instalments, place of export or purchase data do not fit the
 * operation. Some rules judge the note once; others go item by item, combining note fields such as
 * UF_X10 with the item's CFOP.
 */
#pragma once

// The rules of the transport, the instalments, the place of export and the purchase.

#include "nfe/src/rules/Formas.h"
#include "nfe/src/rules/catalogo/Listas.h"

namespace kmr::nfe::regras {

// A valid CPF does not make up for an invalid CNPJ: either failure is enough, as is having
// neither.
inline constexpr Condicao SemTransportadorValido =
    Alguma<Vazio<"CNPJ_X04", "CPF_X05">, CnpjInvalido<"CNPJ_X04">, CpfInvalido<"CPF_X05">>;
// Used in opposite senses: an exit abroad is rejected without it, an entry or domestic operation
// with it.
inline constexpr Condicao TemLocalDeSaida = Preenchido<"UFSaidaPais_ZA02", "xLocExporta_ZA03", "xLocDespacho_ZA04">;

using TkmrNFeGX04 = RejeitaSe<CnpjInvalido<"CNPJ_X04">>;
using TkmrNFeGX04_1 = RejeitaItemSe<FinalidadeNormal, Diferente<"UF_X10", "EX">,
                                    NaLista<kCfop, kCfopsDeVendaDeCombustivel>, SemTransportadorValido>;
using TkmrNFeGX05 = RejeitaSe<CpfInvalido<"CPF_X05">>;
using TkmrNFeGX07 = RejeitaSe<Preenchido<"IE_X07">, Vazio<"UF_X10">>;
using TkmrNFeGX17 = RejeitaSe<Preenchido<"cMunFG_X17">, MunicipioInvalido<"cMunFG_X17">>;
using TkmrNFeGY01 = RejeitaItemSe<MaisRegistrosQue<"DUP", 120>>;
using TkmrNFeGZA01 = RejeitaSe<Saida, OperacaoComExterior, Nao<TemLocalDeSaida>>;
using TkmrNFeGZA01_1 = RejeitaSe<Alguma<Entrada, Nao<OperacaoComExterior>>, TemLocalDeSaida>;
using TkmrNFeGZB02 = RejeitaItemSe<Igual<"motDesICMS_N28", "8">, Vazio<"xNEmp_ZB02">>;

}  // namespace kmr::nfe::regras
