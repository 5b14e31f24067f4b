#include "nfe/src/danfe/carga/Textos.h"

#include <gtest/gtest.h>

#include "nfe/src/danfe/carga/Documento.h"

#include <utility>

namespace kmr::nfe::danfe {
namespace {

TEST(FormatarValor, GroupsTheDigitsButNeverTheSign) {
  const std::pair<const char*, const char*> casos[] = {
      {"", "0,00"},           {"5.5", "5,5"},         {"999.99", "999,99"},    {"1000.00", "1.000,00"},
      {"1234", "1234"},       {"-123.45", "-123,45"}, {"-1234.5", "-1.234,5"}, {"1234567.891", "1.234.567,891"},
      {"ações.1", "ações,1"},
  };
  for (const auto& [valor, esperado] : casos) EXPECT_EQ(FormatarValor(valor), esperado);
}

struct Divisao {
  const char* texto;
  const char* caixa;
  std::string continuacao;
};

void Conferir(const Divisao& caso, const CaixaInfCpl& caixa) {
  SCOPED_TRACE(caso.texto);
  const InfCplDividida partes = DividirInfCpl(caso.texto, caixa);
  EXPECT_EQ(partes.caixa, caso.caixa);
  EXPECT_EQ(partes.continuacao,
            caso.continuacao.empty() ? "" : "CONTINUAÇÃO DAS INFORMAÇÕES COMPLEMENTARES\r\n" + caso.continuacao);
}

TEST(DividirInfCpl, CutsLinesByCharactersAndLosesNothing) {
  const Divisao casos[] = {
      {"", "", ""},
      {"ação!\r\n\n\rb", "ação!\r\nb\r\n", ""},
      {"çãoçãoçã", "çãoçã\r\noçã\r\n", ""},
      {"1234567890ab\ncd", "12345\r\n67890\r\n", "ab\r\ncd\r\n"},
      {"a\rb\rc\r\rd", "a\r\nb\r\n", "c\r\n\r\nd\r\n"},
  };
  for (const Divisao& caso : casos) Conferir(caso, {.linhas = 2, .colunas = 5});
  Conferir({"abc", "", "abc\r\n"}, {.linhas = 2, .colunas = 0});
}

TEST(DividirInfCpl, WrapsWholeWords) {
  const Divisao casos[] = {
      {"\r\n", "", ""},
      {"um\r\ndois  três", "um dois \r\ntrês \r\n", ""},
      {"aaaa bbbb cccc dddd eeee", "aaaa bbbb \r\ncccc dddd \r\n", "eeee "},
      {"palavra-comprida fim", "palavra-comprida \r\n", "fim "},
      {"uma-palavra-maior-do-que-a-caixa-toda resto", "uma-palavra-maior-do-que-a-caixa-toda ", "resto "},
      {"aaaa bbbb cccc dddd e\r\nObservações destinadas ao Fisco:\r\nX", "aaaa bbbb \r\ncccc dddd \r\n",
       "e \r\nObservações destinadas ao Fisco:\r\nX "},
  };
  for (const Divisao& caso : casos) Conferir(caso, {.linhas = 3, .colunas = 10, .quebrar_entre_palavras = true});
}

TEST(PrepararXml, DropsInstructionsButNotTheTextThatLooksLikeThem) {
  EXPECT_EQ(PrepararXml("<?xml?><a><![CDATA[1 <? 2 ?> 3]]><!-- <? --></a><?xml?><b/>"),
            "<root><a><![CDATA[1 <? 2 ?> 3]]><!-- <? --></a><b/></root>");
  EXPECT_EQ(PrepararXml("<a/><?xml"), "<root><a/><?xml</root>");
}

}  // namespace
}  // namespace kmr::nfe::danfe
