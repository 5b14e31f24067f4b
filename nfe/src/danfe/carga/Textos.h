#pragma once

// The forms in which numbers, dates and long texts are printed.

#include <optional>
#include <string>
#include <string_view>

namespace kmr::nfe::danfe {

// An XML decimal in the Brazilian form, with its decimals as they are: "1234.5" gives "1.234,5". A text without a
// point is unchanged, and the empty one gives "0,00".
std::string FormatarValor(std::string_view valor);

// The number behind a result of FormatarValor.
std::optional<double> LerValorFormatado(std::string_view valor);

// Grouped, with two decimals.
std::string FormatarMoeda(double valor);

// Whether the text is an XML decimal above zero.
bool ValorMaiorQueZero(std::string_view valor);

// Rearranges year-month-day by position, so that an absent date gives "//".
std::string FormatarVencimento(std::string_view data);

// An empty delimiter changes nothing.
std::string QuebrarLinhas(std::string_view texto, std::string_view line_delimiter, std::string_view quebra = "\r");

// Without the markers of CDATA sections, in any letter case.
std::string RemoverCDATA(std::string_view texto);

struct CaixaInfCpl {
  int linhas = 0;
  int colunas = 0;
  bool quebrar_entre_palavras = false;
};

struct InfCplDividida {
  std::string caixa;        // each row ends in CR LF
  std::string continuacao;  // under a heading; empty when everything fits
};

// Cuts the complementary information into what fits its box and the rest.
InfCplDividida DividirInfCpl(std::string_view texto, const CaixaInfCpl& caixa);

}  // namespace kmr::nfe::danfe
