#pragma once

// The rules of the issuer, the recipient and the places of pick-up and delivery.

#include <string_view>

#include "nfe/src/common/utils/Conversoes.h"
#include "nfe/src/rules/Formas.h"

namespace kmr::nfe::regras {

// --- Shapes that the parties share

template <Literal campo>
using ConfereCnpj = RejeitaSe<Nao<IgualSemCaixa<campo, "NULL">>, CnpjInvalido<campo>>;

template <Literal campo>
using ConfereCpf = RejeitaSe<Nao<IgualSemCaixa<campo, "NULL">>, CpfInvalido<campo>>;

template <Literal municipio, Condicao... dispensas>
using ConfereMunicipio = RejeitaSe<Nenhuma<dispensas...>, MunicipioInvalido<municipio>>;

template <Literal municipio, Literal uf>
bool MunicipioForaDaUf(const TkmrNFeRule& regra) {
  return Diferente<uf, "EX">(regra) && platform::LeftStr(regra.Ler(municipio), 2) != UFToCodigo(regra.Ler(uf));
}

template <Literal municipio, Condicao no_exterior>
using MunicipioNoExterior = RejeitaSe<no_exterior, Diferente<municipio, "9999999">>;

// --- Issuer

using TkmrNFeGC02 = RejeitaSe<CnpjInvalido<"CNPJ_C02">>;
using TkmrNFeGC02_a = RejeitaSe<Preenchido<"CPF_C02a">, Nao<Informado<"D">>>;
using TkmrNFeGC02_a1 = RejeitaSe<CpfInvalido<"CPF_C02a">>;
using TkmrNFeGC10 = RejeitaSe<MunicipioInvalido<"cMun_C10">>;
using TkmrNFeGC10_1 = RejeitaSe<MunicipioForaDaUfEmissora<"cMun_C10">>;
using TkmrNFeGC17 = RejeitaSe<Vazio<"IE_C17">>;
using TkmrNFeGC18_14 = RejeitaSe<Preenchido<"IEST_C18">, OperacaoComExterior>;
using TkmrNFeGC18_40 =
    RejeitaSe<Preenchido<"IEST_C18">, Alguma<CamposIguais<"IEST_C18", "IE_C17">, CamposIguais<"IEST_C18", "IE_E17">>>;

// --- A note that the tax authority issues

using TkmrNFeGD01 = RejeitaSe<Informado<"D">>;
using TkmrNFeGD01_2 = RejeitaSe<EmitidaPeloFisco, Nao<Informado<"D">>>;

// --- Recipient: identification

inline constexpr Condicao Estrangeiro = Preenchido<"idEstrangeiro_E03a">;
// Fuel sold to a consumer from elsewhere: one such item admits a foreign recipient to an interstate sale.
inline constexpr Condicao AlgumItemDeAbastecimento = AlgumItem<Igual<kCfop, "6667">>;

using TkmrNFeGE01 = RejeitaSe<SemRegistros<"E">>;
using TkmrNFeGE02 = RejeitaSe<DestinatarioNoExterior, Preenchido<"CNPJ_E02">>;
using TkmrNFeGE02_1 = RejeitaSe<Nao<DestinatarioNoExterior>, Vazio<"CNPJ_E02", "CPF_E03">>;
using TkmrNFeGE02_2 = ConfereCnpj<"CNPJ_E02">;
using TkmrNFeGE03 = ConfereCpf<"CPF_E03">;
using TkmrNFeGE03a = RejeitaSe<OperacaoComExterior, Nao<Estrangeiro>>;
using TkmrNFeGE03a_1 = RejeitaSe<OperacaoInterestadual, Estrangeiro, Nao<AlgumItemDeAbastecimento>>;
using TkmrNFeGE03a_2 = RejeitaSe<OperacaoInterna, Estrangeiro, Diferente<"indPres_B25b", "1">>;
using TkmrNFeGE03a_3 = RejeitaSe<OperacaoInterna, Estrangeiro, Nao<ConsumidorFinal>>;
using TkmrNFeGE04 = RejeitaSe<Vazio<"xNome_E04">>;
using TkmrNFeGE05 = TkmrNFeGE01;

// --- Recipient: municipality, state and country

inline bool DestinatarioNaUfDoEmitente(const TkmrNFeRule& regra) {
  return platform::SameText(regra.Ler("UF_E12"), regra.Ler("UF_C12"));
}
inline constexpr Condicao DestinatarioEmOutraUf = Nao<DestinatarioNaUfDoEmitente>;

// The item's fuel is consumed in the issuer's state, or in another one; an item without that state is neither.
inline constexpr Condicao ConsumoNaUfDoEmitente =
    Todas<Preenchido<"UFCons_LA06">, CamposIguais<"UFCons_LA06", "UF_C12">>;
inline constexpr Condicao ConsumoEmOutraUf =
    Todas<Preenchido<"UFCons_LA06">, CamposDiferentes<"UFCons_LA06", "UF_C12">>;

using TkmrNFeGE10 = ConfereMunicipio<"cMun_E10", IgualSemCaixa<"UF_E12", "EX">>;
using TkmrNFeGE10_1 = RejeitaSe<MunicipioForaDaUf<"cMun_E10", "UF_E12">>;
using TkmrNFeGE10_2 = MunicipioNoExterior<"cMun_E10", DestinatarioNoExterior>;
using TkmrNFeGE10_2_NT005_2013 = MunicipioNoExterior<"cMun_E10", OperacaoComExterior>;
using TkmrNFeGE12 = RejeitaSe<OperacaoComExterior, Nao<DestinatarioNoExterior>>;
using TkmrNFeGE12_1 = RejeitaSe<OperacaoInterestadual, DestinatarioNoExterior, Nao<AlgumItemDeAbastecimento>>;
// An interstate sale to the issuer's own state holds when some fuel is consumed elsewhere.
using TkmrNFeGE12_2 = RejeitaSe<OperacaoInterestadual, DestinatarioNaUfDoEmitente,
                                CamposDiferentes<"CNPJ_E02", "CNPJ_BA06">, Nao<AlgumItem<ConsumoEmOutraUf>>>;
// An internal sale to another state holds when some fuel is consumed in the issuer's.
using TkmrNFeGE12_3 = RejeitaSe<OperacaoInterna, Igual<"indFinal_B25a", "0">, DestinatarioEmOutraUf,
                                Nao<AlgumItem<ConsumoNaUfDoEmitente>>>;
using TkmrNFeGE14 = RejeitaSe<DestinatarioNoExterior, Igual<"cPais_E14", "1058", "">>;
using TkmrNFeGE14_NT005_2013 = RejeitaSe<OperacaoComExterior, Igual<"cPais_E14", "1058", "">>;
using TkmrNFeGE14_1 = RejeitaSe<Nao<DestinatarioNoExterior>, Diferente<"cPais_E14", "1058">>;
// A country other than Brazil is allowed to a foreigner in an internal sale, and to fuel sold across states.
using TkmrNFeGE14_1_NT005_2013 =
    RejeitaSe<Nao<OperacaoComExterior>, Diferente<"cPais_E14", "1058">,
              Nenhuma<Todas<OperacaoInterna, Estrangeiro>, Todas<OperacaoInterestadual, AlgumItemDeAbastecimento>>>;

// --- Recipient: state registration

inline constexpr std::string_view kUfsSemContribuinteIsento[] = {"AM", "BA", "CE", "GO", "MG", "MS",
                                                                 "MT", "PE", "RN", "SE", "SP"};

using TkmrNFeGE16a = RejeitaSe<OperacaoComExterior, Nao<NaoContribuinte>>;
using TkmrNFeGE17 = RejeitaSe<DestinatarioNoExterior, Diferente<"IE_E17", "", "ISENTO">>;
using TkmrNFeGE17_1 = RejeitaSe<Igual<"indIEDest_E16a", "1">, Vazio<"IE_E17">>;
using TkmrNFeGE17_2 = RejeitaSe<ContribuinteIsento, Preenchido<"IE_E17">>;
using TkmrNFeGE17_3 = RejeitaSe<Preenchido<"IE_E17">, DestinatarioNoExterior>;
using TkmrNFeE16a_30_NT003_2015 = RejeitaSe<
    EmitidaDesde<"2016-07-01">, ContribuinteIsento, NaLista<"UF_E12", kUfsSemContribuinteIsento>,
    Nenhuma<MaiorQue<SomaDosItens<Valor<"vICMSST_N23">>, 0>, MaiorQue<SomaDosItens<Valor<"vICMSSTRet_N27">>, 0>>>;

// --- Pick-up place

using TkmrNFeGF02 = ConfereCnpj<"CNPJ_F02">;
using TkmrNFeGF02_a = ConfereCpf<"CPF_F02a">;
using TkmrNFeGF07 = MunicipioNoExterior<"cMun_F07", Igual<"UF_F09", "EX">>;
using TkmrNFeGF07_1 = ConfereMunicipio<"cMun_F07", IgualSemCaixa<"UF_F09", "EX">, Vazio<"UF_F09">>;
using TkmrNFeGF07_2 = RejeitaSe<Preenchido<"cMun_F07">, MunicipioForaDaUf<"cMun_F07", "UF_F09">>;

// --- Delivery place

using TkmrNFeGG02 = ConfereCnpj<"CNPJ_G02">;
using TkmrNFeGG02_a = ConfereCpf<"CPF_G02a">;
using TkmrNFeGG07 = MunicipioNoExterior<"cMun_G07", Igual<"UF_G09", "EX">>;
using TkmrNFeGG07_1 = ConfereMunicipio<"cMun_G07", IgualSemCaixa<"UF_G09", "EX">, Vazio<"UF_G09">>;
using TkmrNFeGG07_2 = RejeitaSe<Preenchido<"cMun_G07">, MunicipioForaDaUf<"cMun_G07", "UF_G09">>;
using TkmrNFeG07_20_NT015_002 = ConfereMunicipio<"cMun_G07", Igual<"UF_G09", "EX", "">>;

}  // namespace kmr::nfe::regras
