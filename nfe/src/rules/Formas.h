#pragma once

// The words in which the catalogue is written. A rule class lists the conditions that together reject a note:
//
//   using TkmrNFeGB22_3 = RejeitaSe<Igual<"tpEmis_B22", "3", "6", "7">, Vazio<"xJust_B29">>;
//
// Conditions are tested from the left and no further than needed, so a field is read only when it matters. Any function
// of the type Condicao is one. Texts are not trimmed, and case matters unless a comment says otherwise.

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/utils/ChaveAcesso.h"
#include "nfe/src/common/utils/Texto.h"
#include "nfe/src/rules/kmrNFeRules.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe::regras {

using Condicao = bool (*)(const TkmrNFeRule& regra);
using Conta = double (*)(const TkmrNFeRule& regra);

// A string literal as a template argument.
template <std::size_t N>
struct Literal {
  constexpr Literal(const char (&texto)[N]) { std::copy_n(texto, N, letras); }
  constexpr operator std::string_view() const { return {letras, N - 1}; }

  char letras[N]{};
};

inline constexpr Literal kCfop = "CFOP_I08";
inline constexpr Literal kEmissao = "dEmi_B09|dhEmi_B09";
inline constexpr Literal kNFeReferenciada = "refNFe_B13|refNFe_BA02";
inline constexpr Literal kProdutoAnp = "cProdANP_L102|cProdANP_LA02";
inline constexpr Literal kUfDeConsumo = "UFCons_L120|UFCons_LA06";

// --- Joining conditions

template <Condicao... condicoes>
bool Todas([[maybe_unused]] const TkmrNFeRule& regra) {
  return (condicoes(regra) && ...);
}

template <Condicao... condicoes>
bool Alguma(const TkmrNFeRule& regra) {
  return (condicoes(regra) || ...);
}

template <Condicao condicao>
bool Nao(const TkmrNFeRule& regra) {
  return !condicao(regra);
}

template <Condicao... condicoes>
bool Nenhuma(const TkmrNFeRule& regra) {
  return !Alguma<condicoes...>(regra);
}

inline bool Nunca(const TkmrNFeRule& /*regra*/) { return false; }

// --- Walking a group. "Some" stops at the first record that qualifies, "every" at the first that does not, and the
// group stays there.

// All hold at some record of the group.
template <Literal grupo, Condicao... condicoes>
bool AlgumRegistro(const TkmrNFeRule& regra) {
  return regra.Procurar(grupo, [&] { return Todas<condicoes...>(regra); });
}

// The group has records, and the condition holds at each.
template <Literal grupo, Condicao condicao>
bool TodoRegistro(const TkmrNFeRule& regra) {
  return !regra.DataSet->FindDataSet(grupo).IsEmpty() && !AlgumRegistro<grupo, Nao<condicao>>(regra);
}

template <Condicao... condicoes>
bool AlgumItem(const TkmrNFeRule& regra) {
  return AlgumRegistro<"H", condicoes...>(regra);
}

// An exemption that rests on the items needs this: one exempt item does not excuse the others.
template <Condicao condicao>
bool TodoItem(const TkmrNFeRule& regra) {
  return TodoRegistro<"H", condicao>(regra);
}

// The condition holds at the first item, on which "H" then stays (or at no item, when there is none).
template <Condicao condicao>
bool NoPrimeiroItem(const TkmrNFeRule& regra) {
  regra.DataSet->FindDataSet("H").First();
  return condicao(regra);
}

// --- Rule classes

template <Condicao... condicoes>
class RejeitaSe final : public TkmrNFeRule {
 public:
  using TkmrNFeRule::TkmrNFeRule;

  void execute() override {
    TkmrNFeRule::execute();
    if (Todas<condicoes...>(*this)) Rejeitar();
  }
};

template <Condicao... condicoes>
class RejeitaItemSe final : public TkmrNFeTemplateItem {
 public:
  using TkmrNFeTemplateItem::TkmrNFeTemplateItem;

 private:
  bool ExpressaoDeValidacao() override { return !Todas<condicoes...>(*this); }
};

// --- Texts

// The field is one of the values.
template <Literal campo, Literal... valores>
bool Igual(const TkmrNFeRule& regra) {
  return platform::IsOneOf(regra.Ler(campo), {valores...});
}

// It is none of them.
template <Literal campo, Literal... valores>
bool Diferente(const TkmrNFeRule& regra) {
  return !Igual<campo, valores...>(regra);
}

template <Literal campo, Literal valor>
bool IgualSemCaixa(const TkmrNFeRule& regra) {
  return platform::SameText(regra.Ler(campo), valor);
}

// In any case.
template <Literal campo, const auto& lista>
bool NaLista(const TkmrNFeRule& regra) {
  const std::string_view texto = regra.Ler(campo);
  return std::ranges::any_of(lista, [texto](std::string_view entrada) { return platform::SameText(texto, entrada); });
}

template <Literal campo, Literal... inicios>
bool ComecaCom(const TkmrNFeRule& regra) {
  const std::string_view texto = regra.Ler(campo);
  return (texto.starts_with(inicios) || ...);
}

// All the fields are empty.
template <Literal... campos>
bool Vazio(const TkmrNFeRule& regra) {
  return (regra.Ler(campos).empty() && ...);
}

// Some field is not.
template <Literal... campos>
bool Preenchido(const TkmrNFeRule& regra) {
  return !Vazio<campos...>(regra);
}

template <Literal campo, std::size_t caracteres>
bool TemTamanho(const TkmrNFeRule& regra) {
  return platform::Length(regra.Ler(campo)) == caracteres;
}

template <Literal campo, Literal outro>
bool CamposIguais(const TkmrNFeRule& regra) {
  const std::string_view texto = regra.Ler(campo);
  return texto == regra.Ler(outro);
}

template <Literal campo, Literal outro>
bool CamposDiferentes(const TkmrNFeRule& regra) {
  return !CamposIguais<campo, outro>(regra);
}

// --- Groups

template <Literal grupo>
bool Informado(const TkmrNFeRule& regra) {
  return regra.GrupoInformado(grupo);
}

template <Literal grupo, std::size_t registros>
bool MaisRegistrosQue(const TkmrNFeRule& regra) {
  return regra.DataSet->FindDataSet(grupo).RecordCount() > registros;
}

template <Literal grupo>
bool SemRegistros(const TkmrNFeRule& regra) {
  return !MaisRegistrosQue<grupo, 0>(regra);
}

// --- Check digits. An empty CNPJ, CPF or key is not invalid.

template <Literal campo>
bool CnpjInvalido(const TkmrNFeRule& regra) {
  return Preenchido<campo>(regra) && !vornalt::TkmrVornaltUtils::ValidateCNPJ(regra.Ler(campo));
}

template <Literal campo>
bool CpfInvalido(const TkmrNFeRule& regra) {
  return Preenchido<campo>(regra) && !vornalt::TkmrVornaltUtils::ValidateCPF(regra.Ler(campo));
}

template <Literal campo>
bool ChaveInvalida(const TkmrNFeRule& regra) {
  return Preenchido<campo>(regra) && !ValidarDVChaveNFe(regra.Ler(campo), regra.VersaoManual, regra.DiretorioLogErro);
}

// An empty code throws, like any other that is no number.
template <Literal campo>
bool MunicipioInvalido(const TkmrNFeRule& regra) {
  return !ValidarCodigoMunicipio(regra.Ler(campo));
}

// --- The note

// Issued on that day or later.
template <Literal dia>
bool EmitidaDesde(const TkmrNFeRule& regra) {
  return !TkmrNFeRule::VerificaDataAnterior(regra.Ler(kEmissao), dia);
}

// The municipality's code does not start with that of the issuing state.
template <Literal campo>
bool MunicipioForaDaUfEmissora(const TkmrNFeRule& regra) {
  return platform::LeftStr(regra.Ler(campo), 2) != regra.Ler("cUF_B02");
}

inline constexpr Condicao Entrada = Igual<"tpNF_B11", "0">;
inline constexpr Condicao Saida = Igual<"tpNF_B11", "1">;
inline constexpr Condicao OperacaoInterna = Igual<"idDest_B11a", "1">;
inline constexpr Condicao OperacaoInterestadual = Igual<"idDest_B11a", "2">;
inline constexpr Condicao OperacaoComExterior = Igual<"idDest_B11a", "3">;
inline constexpr Condicao FinalidadeNormal = Igual<"finNFe_B25", "1">;
inline constexpr Condicao Complementar = Igual<"finNFe_B25", "2">;
inline constexpr Condicao Devolucao = Igual<"finNFe_B25", "4">;
inline constexpr Condicao ConsumidorFinal = Igual<"indFinal_B25a", "1">;
inline constexpr Condicao EmitidaPeloFisco = Igual<"procEmi_B26", "1", "2">;
inline constexpr Condicao DestinatarioNoExterior = Igual<"UF_E12", "EX">;
inline constexpr Condicao ContribuinteIsento = Igual<"indIEDest_E16a", "2">;
inline constexpr Condicao NaoContribuinte = Igual<"indIEDest_E16a", "9">;

// --- Amounts

// In cents. Both bounds of a tolerance pass.
enum Tolerancia { kUmCentavo = 1, kMeioReal = 50, kUmReal = 100 };

inline bool ForaDaTolerancia(double calculado, double informado, Tolerancia tolerancia) {
  return !ValorDentroTolerancia(calculado, informado, static_cast<double>(tolerancia) / 100);
}

template <Literal campo>
double Valor(const TkmrNFeRule& regra) {
  return regra.LerValor(campo);
}

// Over the items that meet the conditions.
template <Conta parcela, Condicao... condicoes>
double SomaDosItens(const TkmrNFeRule& regra) {
  double soma = 0;
  regra.Percorrer("H", [&] {
    if (Todas<condicoes...>(regra)) soma += parcela(regra);
  });
  return soma;
}

template <Conta conta, Literal campo, Tolerancia tolerancia>
bool Difere(const TkmrNFeRule& regra) {
  const double calculado = conta(regra);
  return ForaDaTolerancia(calculado, regra.LerValor(campo), tolerancia);
}

template <Conta conta, int limite>
bool MaiorQue(const TkmrNFeRule& regra) {
  return conta(regra) > limite;
}

template <Literal campo, Literal outro>
bool ValorSupera(const TkmrNFeRule& regra) {
  const double valor = regra.LerValor(campo);
  return valor > regra.LerValor(outro);
}

// The field's number is exactly one of these.
template <Literal campo, int... numeros>
bool ValorIgual(const TkmrNFeRule& regra) {
  const double valor = regra.LerValor(campo);
  return ((valor == numeros) || ...);
}

}  // namespace kmr::nfe::regras
