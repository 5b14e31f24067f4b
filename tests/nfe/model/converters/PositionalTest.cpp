/*
 * Runs the converter on positional text files, where a value gets its meaning from its place in
 * the line, and checks the resulting XML or the message of the refusal. Convert writes the text
 * into the test's own folder and converts it with a fixed layout and package; Lot puts a root
 * around the notes so that they parse as one document. Most inputs are one example file with a
 * piece replaced, cut off or added. The last test has the converter make random notes, without an
 * input file.
 */
#include <gmock/gmock.h>

#include <set>

#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/model/converters/kmrNFeConverter.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"
#include "tests/support/Folders.h"
#include "tests/support/Thrown.h"

namespace kmr::nfe {
namespace {

using namespace platform;
using test::Thrown;
using testing::HasSubstr;

class Positional : public testing::Test {
 protected:
  // The converter gets the folder above Conversor. The templates have to lie under this test's own
  // host, because one test deletes a dictionary from them.
  Positional() { converter.SetDiretorioTemplates(host.Install("Templates/Conversor") + "/.."); }

  std::string Convert(std::string_view text) {
    const std::string file = host.Write("lote.txt", Concat(kUtf8Bom, text));
    return converter.ConvertToXml(file, "4.00", TLayoutConvKind::lkTXTDic, TVersaoEsquema::pl_010c, false);
  }

  static XmlDocument Lot(std::string_view notes) { return XmlDocument::Parse(Concat("<lote>", notes, "</lote>")); }

  test::HostFolder host;
  TkmrNFeConverter converter;
  const std::string example = ReadTextFile(test::SourcePath("examples/nota.txt"));
};

TEST_F(Positional, TheExampleAgreesWithItsTx2TwinUpToTheTransport) {
  TkmrNFeConverter tx2;
  tx2.SetDiretorioTemplates(test::StagePath("Templates/vm60"));
  const std::string twin = tx2.ConvertToXml(test::SourcePath("examples/nota.tx2"), "", TLayoutConvKind::lkTXTDataSet,
                                            TVersaoEsquema::pl_010c, false);
  // Both sides pass through the same parser and serialiser, so only content can differ. The
  // comparison stops at transp; what follows it is not checked.
  EXPECT_EQ(Between(Lot(Convert(example)).Xml(), "<infNFe", "<transp>"),
            Between(Lot(twin).Xml(), "<infNFe", "<transp>"));
}

TEST_F(Positional, EachNoteGetsItsOwnKey) {
  std::string second = ReplaceFirst(example, "|1042|", "|77|");
  second = ReplaceFirst(second, "emit|11222333000181", "emit|11444777000161");
  const std::string notes = Convert(Concat(example, "\n", second));
  EXPECT_EQ(notes, Convert(example) + Convert(second));
  // The key reads 41, 2511 for year and month, the second issuer's CNPJ, model 55, series 001,
  // number 000000077 and emission type 1.
  EXPECT_THAT(notes, HasSubstr("NFe41251111444777000161550010000000771"));
}

TEST_F(Positional, ValuesStayText) {
  // These texts resemble masks, markup and the slashes that close blocks in the input format. They
  // have to arrive as plain text, which Text() gives back unescaped.
  for (const std::string_view text : {"***** e ***", "<cDV>***</cDV> & \"x\"", "/xProd><x", "/ 2"}) {
    const XmlDocument lot = Lot(Convert(ReplaceFirst(example, "Farinha de trigo, saco de 25 kg", text)));
    EXPECT_EQ(lot.Root().Descendant("xProd").Text(), text);
  }
}

TEST_F(Positional, AnIcmsLineIsReadByTheLineOfItsVariant) {
  // The same column means different things in each variant: the third value after the tag is 3 in
  // the ICMS00 line, but 1.00 in the ICMS40 line, where it has to become vICMSDeson.
  const std::string text = ReplaceFirst(example, "ICMS00|0|00|3|800.00|12.00|96.00|||/ICMS00|/ICMS||||||||||",
                                        "ICMS40|0|41|1.00|9|/ICMS40|/ICMS|IPI|999|IPINT|53||||/IPINT|/IPI|");
  EXPECT_THAT(Convert(text), HasSubstr("<vICMSDeson>1.00</vICMSDeson><motDesICMS>9</motDesICMS></ICMS40></ICMS><IPI>"
                                       "<cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI><PIS><PISAliq>"));
}

TEST_F(Positional, FaultsOfTheFileAreRefused) {
  const std::pair<std::string, std::string_view> cases[] = {
      {"", "Não é permitido iniciar Linha sem Caracter válido."},
      {example + "\n\n", "Não é permitido iniciar Linha sem Caracter válido."},
      {"ide|", "Arquivo TXT inválido. Não foi possível identificar início de Bloco (C/D/R)."},
      {"D|", "O Arquivo deve ser iniciado com cabecalho - C."},
      {"C|\nR|", "O Cabecalho deve possuir pelo menos um registro de detalhe - D."},
      {example.substr(0, example.find("\nR|")), "A NF: 1042 não foi finalizada com o registro de Rodape - R"},
      {"C|\na|b|", "a|b|\rPossui 2.\rQuando deveria ter: 1"},
      {example + "a|", "a|\rO dicionário do bloco R| não descreve esta linha."},
      {ReplaceFirst(example, "|PISAliq|", "|a><b|"), "O valor a><b não é um nome de tag."},
  };
  for (const auto& [text, message] : cases)
    EXPECT_EQ(Thrown<EkmrNFeCheckTXT>([&, text = text] { Convert(text); }), message);

  // Goes last, since the file stays gone for the rest of the test. Earlier cases already used this
  // dictionary, so the error also shows that a conversion does not rely on one loaded before.
  DeleteFile(host.Path("Templates/Conversor/dicRodape.txt"));
  EXPECT_EQ(Thrown<EkmrNFeCheckTXT>([&] { Convert(example); }),
            "Não foi possível carregar o dicionário para o layout R|");
}

TEST_F(Positional, RandomNotesTakeTheIssuerAndDifferInNumber) {
  // The state code 035 is taken as 35, the first two digits of each key.
  const XmlDocument lot = Lot(converter.GeraNFs_Random(20, "035", "11444777000161", "4.00"));
  std::set<std::string> numbers;
  for (const XmlNode note : lot.Root().Children()) {
    const std::string number = note.Descendant("nNF").Text();
    EXPECT_THAT(note.Attribute("Id"), testing::StartsWith("NFe3525111144477700016155001" + PadLeft(number, 9, '0')));
    numbers.insert(number);
  }
  // One clash among the 20 random numbers is tolerated.
  EXPECT_GE(numbers.size(), 19);

  EXPECT_EQ(Thrown([&] { converter.GeraNFs_Random(0, "35", "", ""); }), "Quantidade de Nfs Inválido ");
  EXPECT_EQ(Thrown([&] { converter.GeraNFs_Random(1, "SP", "", ""); }), "Valor para UF inválido. ");
  EXPECT_EQ(Thrown([&] { converter.GeraNFs_Random(1, "35", "1", ""); }), "CNPJ deve conter 14 dígitos. ");
}

}  // namespace
}  // namespace kmr::nfe
