#pragma once

// The rules of the access key, the identification group and the referenced documents.

#include <string>
#include <string_view>
#include <unordered_set>

#include "nfe/src/rules/Formas.h"

namespace kmr::nfe::regras {

// --- Access key, model and series

bool DigitoDifereDaChave(const TkmrNFeRule& regra);
bool DigitoDaChaveErrado(const TkmrNFeRule& regra);
bool AnoDaChaveImpossivel(const TkmrNFeRule& regra);  // before 2006, or still to come
bool SerieDoFisco(const TkmrNFeRule& regra);          // 890 to 899

using TkmrNFeGA03 = RejeitaSe<DigitoDifereDaChave>;
using TkmrNFeGB23 = RejeitaSe<DigitoDaChaveErrado>;
using TkmrNFeJ02_c_NT003_2012 = RejeitaSe<AnoDaChaveImpossivel>;
using TkmrNFeGB06 = RejeitaSe<Diferente<"mod_B06", "55", "65">>;
using TkmrNFeGB06_1 = RejeitaSe<Diferente<"mod_B06", "55">>;
using TkmrNFeGB07 = RejeitaSe<SerieDoFisco>;

// --- Dates and times

// More than 30 whole days lie between now and the start of the day of issue, in either direction.
bool EmissaoDistante(const TkmrNFeRule& regra);

// The instant is more than 5 whole minutes ahead of the clock. Its day and zone count: a note of last evening is not
// ahead of this morning, and one of tomorrow morning is.
bool InstanteNoFuturo(const TkmrNFeRule& regra, std::string_view campo);

template <Literal campo>
bool NoFuturo(const TkmrNFeRule& regra) {
  return InstanteNoFuturo(regra, campo);
}

template <Literal campo, Literal outro>
bool DiaAnterior(const TkmrNFeRule& regra) {
  return TkmrNFeRule::VerificaDataAnterior(regra.Ler(campo), regra.Ler(outro));
}

bool ContingenciaPosterior(const TkmrNFeRule& regra);

template <Literal saida>
using SaidaAntesDaEmissao = RejeitaSe<Saida, Preenchido<saida>, DiaAnterior<saida, kEmissao>>;

using TkmrNFeGB09 = RejeitaSe<EmissaoDistante>;
using TkmrNFeGB09_1_NT003_2012 = RejeitaSe<EmissaoDistante, Igual<"tpEmis_B22", "1", "3", "6", "7">>;
using TkmrNFeGB09_2 = RejeitaSe<NoFuturo<"dhEmi_B09">>;
using TkmrNFeB09_30_NT015_002 = RejeitaSe<Nao<EmitidaDesde<"2006-09-14">>>;
using TkmrNFeGB10_2 = SaidaAntesDaEmissao<"dSaiEnt_B10">;
using TkmrNFeGB10_3 = SaidaAntesDaEmissao<"dhSaiEnt_B10">;
using TkmrNFeGB10a = RejeitaSe<Preenchido<"hSaiEnt_B10a">, Vazio<"dSaiEnt_B10">>;
using TkmrNFeGB28 = RejeitaSe<Preenchido<"dhCont_B28">, ContingenciaPosterior>;

// --- Municipality of the taxable event

using TkmrNFeGB12 = RejeitaSe<MunicipioInvalido<"cMunFG_B12">>;
using TkmrNFeGB12_1 = RejeitaSe<MunicipioForaDaUfEmissora<"cMunFG_B12">>;

// --- Referenced documents

inline constexpr Literal kCnpjDaNfReferenciada = "CNPJ_B17|CNPJ_BA06";

template <Condicao... condicoes>
using RejeitaReferenciaSe = RejeitaSe<AlgumRegistro<"NREF", condicoes...>>;

template <Literal chave, Literal modelo>
bool ChaveDeOutroModelo(const TkmrNFeRule& regra) {
  return Preenchido<chave>(regra) &&
         DecodeChaveNFe(regra.Ler(chave), regra.VersaoManual).Modelo != std::string_view(modelo);
}

// Two references that fill the first field agree in all of them.
template <Literal primeiro, Literal... demais>
bool ReferenciaRepetida(const TkmrNFeRule& regra) {
  std::unordered_set<std::string> vistas;
  return regra.Procurar("NREF", [&] {
    return Preenchido<primeiro>(regra) &&
           !vistas.insert((regra.Ler(primeiro) + ... + ("#" + regra.Ler(demais)))).second;
  });
}

bool ReferenciaASiMesma(const TkmrNFeRule& regra);

using TkmrNFeGB13 = RejeitaReferenciaSe<ChaveInvalida<kNFeReferenciada>>;
using TkmrNFeGB17 = RejeitaReferenciaSe<CnpjInvalido<kCnpjDaNfReferenciada>>;
using TkmrNFeGB20d = RejeitaReferenciaSe<CnpjInvalido<"CNPJ_B20d|CNPJ_BA13">>;
using TkmrNFeGB20e = RejeitaReferenciaSe<CpfInvalido<"CPF_B20e|CPF_BA14">>;
using TkmrNFeGB20i = RejeitaReferenciaSe<ChaveInvalida<"refCTe_B20i|refCTe_BA19">>;
using TkmrNFeGB13a_NT003_2013 = RejeitaReferenciaSe<ChaveDeOutroModelo<"refNFe_B13", "55">>;
using TkmrNFeGB20ia_NT003_2013 = RejeitaReferenciaSe<ChaveDeOutroModelo<"refCTe_B20i", "57">>;
using TkmrNFeGB13b_NT003_2013 = RejeitaSe<ReferenciaRepetida<"refNFe_B13">>;
using TkmrNFeGB20_NT003_2013 = RejeitaSe<ReferenciaRepetida<"CNPJ_B17", "mod_B18", "serie_B19", "nNF_B20">>;
using TkmrNFeGB20ha_NT003_2013 = RejeitaSe<ReferenciaRepetida<"IE_B20f", "mod_B20g", "serie_B20h", "nNF_B20ha">>;
using TkmrNFeGB20m_NT003_2013 = RejeitaSe<ReferenciaRepetida<"mod_B20k", "nECF_B20l", "nCOO_B20m">>;
using TkmrNFeBA02_40_NT015_002 = RejeitaSe<ReferenciaASiMesma>;

// --- Print format, emission type and process

using TkmrNFeGB21_2 = RejeitaSe<Igual<"tpImp_B21", "4", "5">>;
using TkmrNFeGB22 = RejeitaSe<Igual<"tpEmis_B22", "1">, Preenchido<"dhCont_B28", "xJust_B29">>;
using TkmrNFeGB22_1 = RejeitaSe<Igual<"tpEmis_B22", "9">>;
using TkmrNFeGB22_3 = RejeitaSe<Igual<"tpEmis_B22", "3", "6", "7">, Vazio<"xJust_B29">>;
using TkmrNFeGB26 = RejeitaSe<Diferente<"procEmi_B26", "0", "3">>;
using TkmrNFeGB26_1 = RejeitaSe<EmitidaPeloFisco, Diferente<"tpEmis_B22", "1">>;

// --- Purpose

// Of the current reference.
bool ReferenciaDeOutroEmitente(const TkmrNFeRule& regra);
bool ReferenciaDeOutraUf(const TkmrNFeRule& regra);

using TkmrNFeGB25 = RejeitaSe<Complementar, SemRegistros<"NREF">>;
using TkmrNFeGB25_1 = RejeitaSe<Complementar, MaisRegistrosQue<"NREF", 1>>;
using TkmrNFeGB25_2 = RejeitaReferenciaSe<Complementar, ReferenciaDeOutroEmitente>;
using TkmrNFeGB25_3 = TkmrNFeGB25;
using TkmrNFeGB25_3_NT003_2013 = RejeitaReferenciaSe<Complementar, ReferenciaDeOutraUf>;
using TkmrNFeGB25_4 = TkmrNFeGB25_1;
// It sees the current item only, which after a save is the last.
using TkmrNFeGB25_7 =
    RejeitaSe<Devolucao, SemRegistros<"NREF">, Diferente<kCfop, "1201", "1202", "1410", "1411", "5921", "6921">>;
using TkmrNFeGB25b = RejeitaSe<Igual<"indPres_B25b", "4">>;

}  // namespace kmr::nfe::regras
