/*
 * Builds the checks that an event's data must pass before its XML is written. A Falha is a
 * predicate that returns true when the data is wrong, and a Regra ties it to a message and to a
 * function that throws the exception. Rules hold pointers to fields of Dados and not values, so
 * one list serves any number of events. Conferir runs a list in order and stops at the first
 * failure, so the order decides which message a caller sees.
 */
#include "nfe/src/events/kinds/Regras.h"

#include <algorithm>

#include "nfe/src/common/utils/ChaveAcesso.h"
#include "nfe/src/events/kmrNFeEventos.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe::eventos {

using namespace platform;

namespace {

// The text is converted before the lookup, so the runs below put the empty and length checks
// first. Two letters pass both of those and end in the conversion error of StrToInt, not in the
// rule's message.
Falha OrgaoDesconhecido(Campo campo) {
  return [campo](const Dados& d) { return !TkmrNFeEventos::CodigoOrgaoValido(StrToInt(d.*campo)); };
}

// Both ends are allowed: with a maximum of 20, 1 and 20 pass while 0 and 21 fail.
Falha SequenciaFora(int maxima) {
  return [maxima](const Dados& d) { return d.sequencia < 1 || d.sequencia > maxima; };
}

using Lista = std::vector<std::string> TkmrAdicionaPedidoProrrogacao::*;

// Dereferences prorrogacao, which is null by default, so a kind that uses this rule must have it
// set before Conferir runs.
Falha SemEntradas(Lista lista) {
  return [lista](const Dados& d) { return (d.prorrogacao->*lista).empty(); };
}

// An empty list passes here, since any_of finds nothing in it; SemEntradas has to come first to
// catch that case.
Falha ComEntradaVazia(Lista lista) {
  return [lista](const Dados& d) { return std::ranges::any_of(d.prorrogacao->*lista, &std::string::empty); };
}

}  // namespace

// A rule may rely on those before it having passed, because lancar never returns. An exception
// thrown by a predicate itself goes through unchanged.
void Conferir(const Regras& regras, const Dados& dados, std::string_view path_log) {
  for (const Regra& regra : regras) {
    if (regra.falha(dados)) regra.lancar(regra.mensagem, path_log);
  }
}

// Keeps the order of the lists and of the rules inside them, and keeps duplicates.
Regras Juntar(std::initializer_list<Regras> listas) {
  Regras todas;
  for (const Regras& lista : listas) todas.insert(todas.end(), lista.begin(), lista.end());
  return todas;
}

Falha Vazio(Campo campo) {
  return [campo](const Dados& d) { return (d.*campo).empty(); };
}

// Stricter than Vazio: a text of blanks alone passes Vazio and fails here.
Falha EmBranco(Campo campo) {
  return [campo](const Dados& d) { return TrimView(d.*campo).empty(); };
}

Falha NaoNumerico(Campo campo) {
  return [campo](const Dados& d) { return !TkmrNFeEventos::SomenteNumeros(d.*campo); };
}

// Both limits are inclusive, so 44 and 44 demand exactly 44 characters.
Falha TamanhoFora(Campo campo, unsigned minimo, unsigned maximo) {
  return [=](const Dados& d) { return Length(d.*campo) < minimo || Length(d.*campo) > maximo; };
}

Falha NemNumeroNemCnpj(Campo campo) {
  return [campo](const Dados& d) {
    return !TkmrNFeEventos::SomenteNumeros(d.*campo) && !ValidarCNPJAlfanumerico(d.*campo);
  };
}

Falha ForaDoAlfabetoDeChave(Campo campo) {
  return [campo](const Dados& d) { return !TemAlfabetoDeChave(d.*campo); };
}

Falha NemCnpjNemCpf(Campo campo) {
  return [campo](const Dados& d) { return Length(d.*campo) != 11 && Length(d.*campo) != 14; };
}

Falha DataInvalida(Campo campo) {
  return [campo](const Dados& d) { return !TkmrNFeEventos::DataHoraValida(d.*campo); };
}

// The comparison is exact, with no trimming or change of case. The list is moved into the
// predicate but holds only views, so the texts behind it must outlive the rule, as literals do.
Falha DiferenteDe(Campo campo, std::vector<std::string_view> aceitos) {
  return [campo, aceitos = std::move(aceitos)](const Dados& d) { return std::ranges::count(aceitos, d.*campo) == 0; };
}

Regra ChavePreenchida() { return {EmBranco(&Dados::chave), "Chave da NF-e está vazia."}; }
Regra ChaveNoAlfabeto() {
  return {ForaDoAlfabetoDeChave(&Dados::chave),
          "Chave da NF-e deve conter apenas números, e letras maiúsculas só no CNPJ."};
}
Regra ChaveDe44() { return {TamanhoFora(&Dados::chave, 44, 44), "Chave da NF-e deve conter exatamente 44 dígitos."}; }

Regra OrgaoPreenchido() { return {Vazio(&Dados::orgao), "Favor Preencher Órgão."}; }
Regra OrgaoDe2() { return {TamanhoFora(&Dados::orgao, 2, 2), "Código do Órgão deve conter exatamente 2 dígitos"}; }
Regra OrgaoValido() { return {OrgaoDesconhecido(&Dados::orgao), "Código do Órgão incorreto."}; }

Regra OrgaoAutorPreenchido() { return {Vazio(&Dados::orgao_autor), "Favor Preencher Órgão Autor."}; }
Regra OrgaoAutorValido() { return {OrgaoDesconhecido(&Dados::orgao_autor), "Código do Órgão Autor incorreto."}; }

Regra CnpjPreenchido() { return {EmBranco(&Dados::autor), "Favor preencher CNPJ."}; }

Regra CnpjDe11Ou14() {
  return {NemCnpjNemCpf(&Dados::autor), "CNPJ deve conter 14 dígitos ou 11 dígitos quando for CPF."};
}

Regra SequenciaAte20() { return {SequenciaFora(20), "Sequência mínima de 1 e máxima de 20."}; }
Regra SequenciaAte99() { return {SequenciaFora(99), "Sequência mínima de 1 e máxima de 99."}; }

Regra DataValida() { return {DataInvalida(&Dados::data_hora), "Data/Hora do evento inválida"}; }

Regra FusoValido() {
  return {[](const Dados& d) { return !TkmrNFeEventos::FusoHorarioValido(d.fuso); },
          "Fuso Horario do evento inválido, o valor deve ser no formato -HH:MM"};
}

Regra VersaoDe1A20() {
  return {TamanhoFora(&Dados::versao_aplicativo, 1, 20), "O Tamanho do campo Versão Aplicativo deve ser de 1 a 20."};
}

// The rule keeps only a view of mensagem, so it should be a literal or another text that outlives
// the rule.
Regra ProtocoloDe15(std::string_view mensagem) { return {TamanhoFora(&Dados::protocolo, 15, 15), mensagem}; }

Regra ComItens(std::string_view mensagem) {
  return {[](const Dados& d) { return d.itens.empty(); }, mensagem};
}

// The alphabet comes before the length, so a key of 43 characters with a hyphen is reported for
// the hyphen. DadosBasicos has these two the other way round and reports the length.
Regras Chave() { return {ChavePreenchida(), ChaveNoAlfabeto(), ChaveDe44()}; }

Regras Orgao() { return {OrgaoPreenchido(), OrgaoDe2(), OrgaoValido()}; }

// Accepts the code 92 alone, yet fails with the same message as an unknown code.
Regras Orgao92() {
  return {
      OrgaoPreenchido(), OrgaoDe2(), {[](const Dados& d) { return StrToInt(d.orgao) != 92; }, OrgaoValido().mensagem}};
}

Regras OrgaoAutor() {
  return {OrgaoAutorPreenchido(),
          {TamanhoFora(&Dados::orgao_autor, 2, 2), "Código do Órgão Autor deve conter exatamente 2 dígitos"},
          OrgaoAutorValido()};
}

// The middle rule lets digits of any length through, so "123" is stopped only by the last one,
// which counts characters.
Regras Cnpj() {
  return {CnpjPreenchido(),
          {NemNumeroNemCnpj(&Dados::autor), "CNPJ deve conter apenas números, ou ser um CNPJ alfanumérico válido."},
          CnpjDe11Ou14()};
}

// The items are checked in full before the quantities, and in each list absence is tested before
// empty entries. The rules need prorrogacao to be set.
Regras ItensDaProrrogacao() {
  constexpr Lista kItens = &TkmrAdicionaPedidoProrrogacao::itens;
  constexpr Lista kQuantidades = &TkmrAdicionaPedidoProrrogacao::quantidade;
  return {
      {SemEntradas(kItens), "Nenhum item encontrado,favor adicione utilizando o método: AdicionarItens."},
      {ComEntradaVazia(kItens), "Item não pode ser vazio, favor adicione utilizando o método: AdicionarItens."},
      {SemEntradas(kQuantidades),
       "Não foi preenchido a quantidade, favor adicione utilizando o método: AdicionarItens."},
      {ComEntradaVazia(kQuantidades),
       "quantidade não pode ser vazio, favor adicione utilizando o método: AdicionarItens."},
  };
}

// Reuses the predicates of the single checks but gives each an exception class. The key messages
// are written out again because they lack the final full stop of the shared ones.
Regras DadosBasicos() {
  constexpr auto kChaveInvalida = Lancar<EkmrNFeEventosChaveInvalidException>;
  return {
      {FusoValido().falha, FusoValido().mensagem, Lancar<EkmrNFeEventosFusoHorarioInvalidException>},
      {DataValida().falha, DataValida().mensagem, Lancar<EkmrNFeEventosDataHoraInvalidException>},
      {ChavePreenchida().falha, "Chave da NF-e está vazia", kChaveInvalida},
      {ChaveDe44().falha, "Chave da NF-e deve conter exatamente 44 dígitos", kChaveInvalida},
      {ChaveNoAlfabeto().falha, "Chave da NF-e deve conter apenas números, e letras maiúsculas só no CNPJ",
       kChaveInvalida},
  };
}

}  // namespace kmr::nfe::eventos
