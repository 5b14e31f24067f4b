/*
 * Converts between XML values and their printed Brazilian form, and lays out the complementary
 * information. The number functions form a round trip: FormatarValor and FormatarMoeda write text
 * that LerValorFormatado can read back. DividirInfCpl picks one of two ways to fill the box, by
 * fixed columns or between words, and puts a heading over whatever is left.
 */
#include "nfe/src/danfe/carga/Textos.h"

#include <cstdint>
#include <vector>

#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe::danfe {
namespace {

using namespace platform;

// Signed and 64 bits wide, so that it can be compared with the int sizes of the box without a sign
// conversion.
std::int64_t Caracteres(std::string_view texto) { return static_cast<std::int64_t>(Length(texto)); }

// Cuts each line at the column limit, even inside a word, until the rows run out. With 2 rows of
// 10 columns, a line of 25 characters leaves 10 and 10 in the box and 5 in the continuation.
InfCplDividida DividirPorLinhas(std::string_view texto, const CaixaInfCpl& caixa) {
  InfCplDividida partes;
  // Without columns no character can be placed, so the box counts as having no rows and the whole
  // text goes to the continuation.
  int linhas_livres = caixa.colunas > 0 ? caixa.linhas : 0;
  for (std::string_view linha : SplitLines(texto)) {
    // Taken before the rows are used up: it tells a line that ended exactly in the last row, which
    // leaves nothing over, from an empty line met when the box was already full, which is kept in
    // the continuation.
    const bool coube_algo = linhas_livres > 0;
    for (; linhas_livres > 0 && !linha.empty(); --linhas_livres) {
      const std::string trecho = LeftStr(linha, caixa.colunas);
      partes.caixa.append(trecho).append(kCrLf);
      // Advances by the bytes just copied, not by the number of columns, which may differ for
      // accented letters.
      linha.remove_prefix(trecho.size());
    }
    if (!coube_algo || !linha.empty()) partes.continuacao.append(linha).append(kCrLf);
  }
  return partes;
}

// The box is full by its count of characters, not of rows, so it may get a few more rows than `caixa` has.
InfCplDividida DividirPorPalavras(std::string_view texto, const CaixaInfCpl& caixa) {
  const std::string corrido = TrimRight(ReplaceAll(Join(SplitLines(texto), " "), "  ", " "));
  if (corrido.empty()) return {};

  // Widened before multiplying, so that large limits in the options cannot overflow an int.
  const std::int64_t capacidade = std::int64_t{caixa.linhas} * caixa.colunas;
  const std::vector<std::string_view> palavras = Split(corrido, " ");
  InfCplDividida partes;
  std::int64_t ocupado = 0;
  std::string linha;
  bool cheia = false;
  // Taken by reference because its address is compared below with that of the last word; a copy
  // would never match.
  for (const std::string_view& palavra : palavras) {
    if (cheia) {
      partes.continuacao.append(palavra).append(" ");
      continue;
    }
    const std::int64_t largura = Caracteres(linha) + Caracteres(palavra);
    // `linha` already ends in a space and gets another after this word, so the strict comparison
    // keeps room for it. With 10 columns, "abcd " plus "efgh" makes 9 and fits.
    if (largura < caixa.colunas) {
      linha.append(palavra).append(" ");
      continue;
    }
    // When the very first word is too wide there is no row to close yet, and a blank one would be
    // printed.
    if (!TrimView(linha).empty()) {
      partes.caixa.append(linha).append(kCrLf);
      ocupado += Caracteres(linha) + Caracteres(kCrLf);
    }
    linha = Concat(palavra, " ");
    cheia = ocupado + largura >= capacidade;
    if (cheia) {
      // A first word that alone fills the box goes into it, unless it is the whole text.
      const bool abre_a_caixa = partes.caixa.empty() && &palavra != &palavras.back();
      (abre_a_caixa ? partes.caixa : partes.continuacao) = linha;
    }
  }
  // The last row is still pending when the words run out; if the box had filled up, it was already
  // placed inside the loop.
  if (!cheia) partes.caixa.append(linha).append(kCrLf);
  // Joining the lines turned the breaks around this heading of MontarTextoFisco into spaces; they
  // are put back where the heading falls in the continuation.
  partes.continuacao =
      ReplaceAll(partes.continuacao, "Observações destinadas ao Fisco: ", "\r\nObservações destinadas ao Fisco:\r\n");
  return partes;
}

}  // namespace

std::string FormatarValor(std::string_view valor) {
  if (valor.empty()) return "0,00";
  std::string texto = ReplaceAll(valor, ".", ",");
  std::size_t fim_do_grupo = texto.find(',');
  if (fim_do_grupo == kNotFound) return texto;

  constexpr std::size_t kDigitosPorGrupo = 3;
  const std::size_t sinal = texto.starts_with('-') || texto.starts_with('+') ? 1 : 0;
  // The positions found in `texto` hold for `valor` too, since one character replaced another.
  // Text that is not a plain number comes back without grouping.
  if (!IsDigits(valor.substr(sinal, fim_do_grupo - sinal))) return texto;
  // Works from right to left, so an insertion does not shift the positions still to come.
  // "-1234567.89" becomes "-1.234.567,89", and the sign keeps "-123.45" from getting a point after
  // it.
  while (fim_do_grupo > sinal + kDigitosPorGrupo) {
    fim_do_grupo -= kDigitosPorGrupo;
    texto.insert(fim_do_grupo, 1, '.');
  }
  return texto;
}

std::optional<double> LerValorFormatado(std::string_view valor) { return TryStrToFloat(RemoveChars(valor, ".")); }

std::string FormatarMoeda(double valor) { return FormatFloat("#,##0.00", valor); }

bool ValorMaiorQueZero(std::string_view valor) { return TryStrToFloat(valor, '.').value_or(0) > 0; }

std::string FormatarVencimento(std::string_view data) {
  return Concat(Copy(data, 9, 2), "/", Copy(data, 6, 2), "/", Copy(data, 1, 4));
}

std::string QuebrarLinhas(std::string_view texto, std::string_view line_delimiter, std::string_view quebra) {
  return line_delimiter.empty() ? std::string(texto) : ReplaceAll(texto, line_delimiter, quebra);
}

std::string RemoverCDATA(std::string_view texto) {
  // The closing marker has no letters, so the exact replacement is enough for it.
  return ReplaceAll(ReplaceAllText(texto, "<![CDATA[", ""), "]]>", "");
}

InfCplDividida DividirInfCpl(std::string_view texto, const CaixaInfCpl& caixa) {
  InfCplDividida partes =
      caixa.quebrar_entre_palavras ? DividirPorPalavras(texto, caixa) : DividirPorLinhas(texto, caixa);
  if (!partes.continuacao.empty()) partes.continuacao.insert(0, "CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES\r\n");
  return partes;
}

}  // namespace kmr::nfe::danfe
