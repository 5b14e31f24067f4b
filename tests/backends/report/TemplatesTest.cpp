// The installed templates, from the XML to what poppler and zbar read on the page.

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <map>

#include "nfe/src/danfe/kmrNFeDanfe.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Process.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"
#include "tests/nfe/danfe/Exemplos.h"
#include "tests/support/Browser.h"
#include "tests/support/Folders.h"
#include "tests/support/Pdf.h"
#include "tests/support/Thrown.h"
#include "tests/support/TimeRatio.h"

namespace kmr::report {
namespace {

using namespace platform;
using namespace test;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// Both keys hold the note number 000000123 in digits 26 to 34 and differ in the issuer before it
// and the digits after it. Code that matched notes by number alone would therefore confuse the
// two.
const std::string kKey = "35230511222333000181550010000001231000000017";
const std::string kOtherKey = "35230511444777000161550010000001231000000025";

// The pattern needs one integer placeholder, numbered from 1: "linha%d;|" with a count of 3 gives
// "linha1;|linha2;|linha3;|". A count of 0 gives an empty text.
std::string Repeated(std::string_view pattern, int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += Format(pattern, i);
  return text;
}

struct Word {
  // The shared width and the shared height must both exceed a tenth of a point. Boxes that touch,
  // or cross by 0.05 through rounding, do not overlap; neither do words of one column on different
  // lines.
  bool Overlaps(const Word& other) const {
    constexpr double kTolerance = 0.1;
    return std::min(right, other.right) - std::max(left, other.left) > kTolerance &&
           std::min(bottom, other.bottom) - std::max(top, other.top) > kTolerance;
  }

  std::string text;
  // In points, with y growing downwards from the top of the page. MisplacedWords fills the struct
  // by position, so the order of these fields matters.
  double left, top, right, bottom;
};

// 3 mm, in points.
constexpr double kEdge = 8.5;

// The words of a PDF that lie on another, or less than 3 mm from the edge. Words that are both `alike` may overlap:
// the two rows of the box drawn for a character that the font lacks, or stacked accents.
std::vector<std::string> MisplacedWords(const std::string& pdf,
                                        const std::function<bool(std::string_view)>& alike = nullptr) {
  // The final "-" sends the boxes to standard output, so no second file is left beside the PDF.
  const std::string boxes = RunProgram({"pdftotext", "-bbox", pdf, "-"});
  // Parsing starts at the html element, past the document type before it. Output without that
  // element makes substr throw, so a failed reading cannot pass for a page without faults.
  const XmlDocument document = XmlDocument::Parse(boxes.substr(boxes.find("<html")));
  const auto number = [](XmlNode node, std::string_view name) { return StrToFloat(node.Attribute(name), '.'); };

  std::vector<std::string> misplaced;
  // The list of words starts afresh for each page, as equal coordinates on two sheets are no
  // overlap.
  for (const XmlNode page : document.Root().Descendants("page")) {
    std::vector<Word> words;
    for (const XmlNode node : page.Children("word")) {
      const Word word = {node.Text(), number(node, "xMin"), number(node, "yMin"), number(node, "xMax"),
                         number(node, "yMax")};
      // The smallest of the four distances to the page edges. It is negative for a word that runs
      // off the sheet, which therefore counts as misplaced too.
      const double margin =
          std::min({word.left, word.top, number(page, "width") - word.right, number(page, "height") - word.bottom});
      // Both words must be alike to be excused. One such word over ordinary text is still
      // reported, and the margin is checked for alike words as well.
      const auto overlaps = [&](const Word& other) {
        return word.Overlaps(other) && !(alike && alike(word.text) && alike(other.text));
      };
      // A word is compared with those before it on the page, so a pair is examined once and its
      // later word is the one reported.
      if (margin < kEdge || std::ranges::any_of(words, overlaps)) {
        misplaced.push_back(word.text);
      }
      // Misplaced words are kept too, or a later word lying on one of them would go unnoticed.
      words.push_back(word);
    }
  }
  // A PDF without words also gives an empty list, so the tests check the text of the page besides
  // this result.
  return misplaced;
}

// Holds one exporter and one output file per test. The constructor links the installed templates
// into the host folder under the name with which the model paths in Export begin.
class Templates : public testing::Test {
 protected:
  Templates() {
    host_.Link("Templates", StagePath("Templates"));
    danfe_.SetValidarSubreport(true);
  }

  // The first of two parameters of one name counts.
  void Export(std::string_view xml, std::string_view model = "retrato.rtm", std::string_view parameters = {}) {
    // The caller's parameters come before the defaults and so override them: a VersaoManual=5.0
    // passed in wins over the 6.0 here. The newline in front closes the caller's last line. An
    // empty model leaves only a folder in ModeloRetrato, which suits a letter or a caller that
    // names its own template.
    danfe_.SetParams(Concat(parameters, "\nVersaoManual=6.0\nModeloRetrato=Templates/vm60/Danfe/", model,
                            "\nArquivoRtm=Templates/cce/Impressao/ModeloCCe.rtm\nLineDelimiter=|\nSalvarComo=", pdf_));
    danfe_.SetXML(xml);
    // The output goes to pdf_ on each call, so a test has to check one export before it starts the
    // next.
    danfe_.Exportar();
  }

  std::string Text() const { return Join(PdfPages(pdf_), "\n"); }

  HostFolder host_;
  // Must stay below host_, because members are initialised in the order of declaration and this
  // path is made from the folder.
  std::string pdf_ = host_.Path("saida.pdf");
  nfe::TkmrNFeDanfe danfe_;
};

TEST_F(Templates, TheExampleProgramPrintsEveryItemOnceWithTotalsProtocolPageNumbersAndKey) {
  REQUIRE_CORPUS();
  // The last has an empty protNFe, with its infProt beside it.
  const struct {
    std::string_view file, products, total;
    std::size_t pages;
  } notes[] = {{"notes/4.00-41-items.xml", "3.115,23", "3.251,92", 2},
               {"notes/3.10-five-items.xml", "689,91", "689,91", 1},
               {"notes/3.10-authorised.xml", "19.466,30", "19.466,30", 1}};
  for (const auto& note : notes) {
    SCOPED_TRACE(note.file);
    // Runs the installed program in a process of its own, with the XML and the output path as
    // arguments, instead of using danfe_.
    RunProgram({StagePath("danfe"), CorpusPath(note.file), pdf_});
    const XmlDocument xml = XmlDocument::Parse(ReadTextFile(CorpusPath(note.file)));

    const std::string key = xml.Root().Descendant("chNFe").Text();
    std::string grouped_key;
    // The sheet prints the key in blocks of four digits, "5318 1011 ...", so the expected text is
    // grouped alike. The append stops at the end of the key if fewer than four digits remain.
    for (std::size_t at = 0; at < key.size(); at += 4) grouped_key.append(at == 0 ? "" : " ").append(key, at, 4);

    const std::vector<std::string> pages = PdfPages(pdf_);
    ASSERT_EQ(pages.size(), note.pages);
    for (int page = 1; page <= std::ssize(pages); ++page) {
      // Sheets count from 1 and the vector from 0. The column title and the key are expected on
      // every sheet, not only on the first.
      EXPECT_THAT(pages[page - 1], AllOf(HasSubstr(Format("FOLHA %d/%d", page, pages.size())), HasSubstr("NCM/SH"),
                                         HasSubstr(grouped_key)));
      // ElementsAre also demands that the sheet has exactly one barcode.
      EXPECT_THAT(PdfBarcodes(pdf_, page), ElementsAre(key));
    }
    // The line break between a label and its value means that the value is read directly below its
    // own label, so a right amount in the wrong box fails.
    EXPECT_THAT(
        pages[0],
        AllOf(HasSubstr(Concat("V. TOTAL PRODUTOS\n", note.products)),
              HasSubstr(Concat("VALOR TOTAL DA NOTA\n", note.total)),
              HasSubstr(Concat("PROTOCOLO DE AUTORIZAÇÃO DE USO\n", xml.Root().Descendant("nProt").Text(), " - "))));

    // A note may list one product in several items.
    std::map<std::string, std::size_t> items;
    // The map counts how often each code and description occur together in the XML. A product
    // listed in two items must be printed twice: once would be a lost item, three times a repeated
    // one.
    for (const XmlNode product : xml.Root().Descendants("prod")) {
      ++items[RemoveChars(product.Child("cProd").Text() + product.Child("xProd").Text(), " ")];
    }
    // Long descriptions wrap inside their column, so blanks and line breaks are dropped here just
    // as they were from the expected items.
    const std::string text = RemoveChars(Text(), " \n");
    for (const auto& [item, count] : items) EXPECT_EQ(CountOccurrences(text, item), count) << item;
  }
}

TEST_F(Templates, NotesOfOneNumberKeepTheirOwnDetailsAndOnlyTheCancelledOneSaysSo) {
  const auto note = [](const std::string& key, const std::string& product, const std::string& lot) {
    const std::string tracking = Em("rastro", Tags("nLote=" + lot + " dFab=2023-01-02 dVal=2024-01-02"));
    return Nota{.chave = key, .corpo = Det(1, Em("xProd", product) + tracking)}.Xml();
  };
  // The event carries only the second key. As both notes have the number 123, marking by number
  // would cancel the first one too.
  Export(note(kKey, "Arroz", "A1") + note(kOtherKey, "Feijão", "F2") + Evento("110111", kOtherKey), "retrato.rtm",
         "ImprimirTarjaCancelada=1");
  // Two elements mean one sheet per note, in the order of the XML, and "FOLHA 1/1" on both shows
  // that the page count restarts with each note.
  EXPECT_THAT(PdfPages(pdf_),
              ElementsAre(AllOf(HasSubstr("Arroz\nLote: A1"), HasSubstr("FOLHA 1/1"), Not(HasSubstr("Feijão")),
                                Not(HasSubstr("F2")), Not(HasSubstr("CANCELADA"))),
                          AllOf(HasSubstr("Feijão\nLote: F2"), HasSubstr("FOLHA 1/1"), Not(HasSubstr("Arroz")),
                                Not(HasSubstr("A1")), HasSubstr("NF-e CANCELADA"))));
}

TEST_F(Templates, TheSinglePhaseRateIsInReaisPerLitreForTheItemAndTheNote) {
  const std::string item =
      Det(1, Tags("xProd=Gasolina"), Icms("CST=02 qBCMono=1000.0000 adRemICMS=1.2571 vICMSMono=1257.10"));
  Export(Nota{.chave = kKey, .corpo = item + Total("qBCMono=1000.00 vICMSMono=1257.10")}.Xml(), "retrato.rtm",
         "MensagemIcmsMonofasico=1");
  // One occurrence belongs to the item, which states its rate, and one to the note, whose total
  // has no rate: 1257.10 / 1000.00 gives the same 1.2571. Blanks and line breaks go first because
  // the sentence may wrap.
  EXPECT_EQ(CountOccurrences(RemoveChars(Text(), " \n"), "Alíquota:R$1,2571;"), 2U);
  // The quotient treated as a percentage would read 125,71.
  EXPECT_THAT(Text(), Not(HasSubstr("125,71")));
}

// A first row taller than what the transport box leaves is divided, not moved with its labels to the next sheet.
TEST_F(Templates, TheProductsFrameStartsOnTheFirstSheet) {
  // The "|" is the LineDelimiter set in Export, so the additional text takes 70 lines, and the lot
  // and the vehicle add more to the same row.
  const std::string first = Det(1,
                                Tags("cProd=P1 xProd=Primeiro") + Em("rastro", Tags("nLote=L1 qLote=1")) +
                                    Em("veicProd", Tags("chassi=9BWZZZ377VT004251 nMotor=M1")),
                                Em("infAdProd", Repeated("linha%d;|", 70)));
  Export(Nota{.chave = kKey, .corpo = first + Det(2, Tags("cProd=P2 xProd=Segundo"))}.Xml());

  const std::vector<std::string> pages = PdfPages(pdf_);
  ASSERT_EQ(pages.size(), 2U);
  // The first line without the last proves that the row was divided on this sheet rather than
  // squeezed into it.
  EXPECT_THAT(pages[0], AllOf(HasSubstr("DADOS DOS PRODUTOS / SERVIÇOS"), HasSubstr("Primeiro"), HasSubstr("linha1;"),
                              Not(HasSubstr("linha70;")), Not(HasSubstr("Segundo"))));
  // The lot and the chassis are expected where the divided row ends, and the second item only
  // after it. The frame title is repeated on this sheet.
  EXPECT_THAT(pages[1],
              AllOf(HasSubstr("DADOS DOS PRODUTOS / SERVIÇOS"), Not(HasSubstr("linha1;")), HasSubstr("linha70;"),
                    HasSubstr("Lote: L1"), HasSubstr("Chassi: 9BWZZZ377VT004251"), HasSubstr("Segundo")));
  const std::string text = Text();
  // No line may be lost or printed twice at the division. The semicolon ends the number, so
  // "linha1;" is not found within "linha10;".
  for (int i = 1; i <= 70; ++i) EXPECT_EQ(CountOccurrences(text, Format("linha%d;", i)), 1U) << i;
  EXPECT_THAT(MisplacedWords(pdf_), ElementsAre());
}

TEST_F(Templates, ADeniedNoteLeavesNoFile) {
  // The refusal has to come before anything is written, hence the check below that not even a
  // partial file exists.
  EXPECT_EQ(Thrown([&] { Export(Nota{.status = "110"}.Xml()); }), "Danfe não autorizada para Impressão.");
  EXPECT_FALSE(FileExists(pdf_));
}

TEST_F(Templates, TheExampleProgramNeverPassesANoteOfDeniedUseForAnAuthorisedOne) {
  const std::string denied = Nota{.chave = kKey, .status = "302"}.Xml();
  // The program does print a single denied note, but the sheet must say that it has no fiscal
  // value and must name the protocol as one of denial.
  RunProgram({StagePath("danfe"), host_.Write("nota.xml", denied), pdf_});
  EXPECT_THAT(Text(), AllOf(HasSubstr("NFe SEM VALOR FISCAL"), HasSubstr("PROTOCOLO DE DENEGAÇÃO")));

  // The second note has the default status, so this batch mixes a denied note with another kind.
  // The program has to mention the denied ones on its error stream.
  const std::string mixed = host_.Write("lote.xml", denied + Nota{.chave = kOtherKey}.Xml());
  EXPECT_THAT(CaptureProgram({StagePath("danfe"), mixed, pdf_}).errors, HasSubstr("denegadas"));
}

TEST_F(Templates, ALetterExportsToPdfAndToHtml) {
  REQUIRE_CORPUS();
  const std::string letter = CorpusPath("replies/correction-letter.xml");
  // One matcher serves both formats, so the PDF and the HTML must show the same facts. The issuer
  // and the number also stand inside the key expected from the barcode.
  const auto content = AllOf(HasSubstr("Nota 6670 referente a serviços"), HasSubstr("11.028.793/0001-73"),
                             HasSubstr("000.006.670"), HasSubstr("353180043800804"));
  Export(letter);
  EXPECT_THAT(Text(), content);
  EXPECT_THAT(PdfBarcodes(pdf_), ElementsAre("53181011028793000173550010000066701204276800"));
  // The parameter alone selects HTML. The output path still ends in .pdf, so the extension does
  // not decide the format.
  Export(letter, "", "FormatoExportacao=2");
  EXPECT_THAT(ReadFile(pdf_), AllOf(StartsWith("<!DOCTYPE html>"), content));
}

TEST_F(Templates, TheOtherFormsShowTheirDocumentAndAReadableKey) {
  const std::string note = Nota{.chave = kKey, .corpo = Total("vNF=1234.50")}.Xml();
  // The summary gives the amount with one decimal and the situation as a code. The form is
  // expected to show them as "R$ 1.234,50" and "NF-e cancelada".
  const std::string summary = Em("resNFe", Tags("chNFe=" + kKey +
                                                " vNF=1234.5 cSitNFe=3 dhEmi=2023-05-10T08:30:00-03:00 "
                                                "dhRecbto=2023-05-10T08:31:00-03:00"));
  const struct {
    std::string_view model;
    std::string xml;
    std::string_view parameters;
    std::vector<std::string> shown;
  } cases[] = {
      {"paisagem.rtm", note, "", {"RECEBEMOS", "1.234,50"}},
      {"Simplificado.rtm", note, "ImprimirVlrTotalDanfeSimplificado=1", {"ETIQUETA", "R$ 1.234,50"}},
      {"RetratoCanc.rtm", Evento("110111", kKey, Tags("xJust=Engano")), "", {"Engano", "11/05/2023 09:00:07"}},
      {"Resumo.rtm", summary, "", {"R$ 1.234,50", "NF-e cancelada"}},
  };
  for (const auto& [model, xml, parameters, shown] : cases) {
    SCOPED_TRACE(model);
    Export(xml, model, parameters);
    // The summary has no element for the number, so 000.000.123 can only come from digits 26 to 34
    // of its key.
    for (const std::string& text : shown) EXPECT_THAT(Text(), AllOf(HasSubstr(text), HasSubstr("000.000.123")));
    EXPECT_THAT(PdfBarcodes(pdf_), ElementsAre(kKey));
    EXPECT_THAT(MisplacedWords(pdf_), ElementsAre());
  }
}

TEST_F(Templates, ANoteOnSecurityPaperCarriesBothCodes) {
  const std::string parties = Em("dest", Tags("CNPJ=11444777000161 UF=SP")) + Total("vNF=10.00");
  Export(Nota{.chave = kKey, .emissao = "5", .corpo = parties, .status = ""}.Xml(), "retrato.rtm",
         "FraseContingencia=Em contingência");
  // The second code starts with 35 for the recipient's state SP, then the 5 of the emission type,
  // then the recipient's CNPJ. Only this beginning is compared, not the amount and the other
  // digits after it.
  EXPECT_THAT(PdfBarcodes(pdf_), ElementsAre(kKey, StartsWith("35511444777000161")));
  EXPECT_THAT(Text(), AllOf(HasSubstr("DADOS DA NF-e"), HasSubstr("Em contingência")));
}

TEST_F(Templates, EveryManualHasItsTemplatesAndTheLegendOfItsOperationCodes) {
  const std::pair<std::string_view, std::string_view> manuals[] = {
      {"2.0.2a", "vm202a"}, {"3.0", "vm30"}, {"4.0", "vm40"}, {"5.0", "vm50"}, {"5.0a", "vm50a"}, {"6.0", "vm60"}};
  const Nota note = {.chave = kKey, .ide = Tags("tpNF=1 dEmi=2023-05-10"), .corpo = Det(1, Tags("xProd=Arroz"))};
  for (const auto& [manual, folder] : manuals) {
    // These parameters override the defaults in Export. The path uses backslashes and other
    // capitals than the default one, so finding the template must depend on neither.
    Export(note.Xml(), "", Format("VersaoManual=%s\nModeloRetrato=Templates\\%s\\DANFE\\Retrato.rtm", manual, folder));
    // The last digit is the code printed for the note after the legend. The same tpNF=1 must
    // appear as 2 on the 2.0.2a form and as 1 on the later ones.
    EXPECT_THAT(Text(), AllOf(HasSubstr("Arroz"), HasSubstr(folder == "vm202a" ? "2 - SAÍDA 2" : "1 - SAÍDA 1")));
  }
}

TEST_F(Templates, AnIssuerNameWithoutBreakPointsIsCutToWhatItsBoxesShow) {
  for (const std::size_t length : {10'000UL, 5'000'000UL}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'A');
    Export(Nota{.chave = kKey, .corpo = Em("emit", Tags("xNome=" + name)) + Det(1, Tags("xProd=Arroz"))}.Xml());
    const std::string text = Text();
    EXPECT_THAT(text, AllOf(HasSubstr("AAAA…"), HasSubstr("Arroz"), HasSubstr("FOLHA 1/")));
    // The count includes the letters A in the labels, and the limit still lies far below
    // 5,000,000. The long name therefore cannot have been written out in full, not even hidden by
    // clipping.
    EXPECT_LT(CountOccurrences(text, "A"), 20'000U);
    EXPECT_THAT(MisplacedWords(pdf_), ElementsAre());
  }
}

TEST_F(Templates, AGraphemeClusterThatNoLineHoldsIsBrokenInsideItsBox) {
  // One letter with combining acute accents is a single grapheme cluster whatever its length:
  // accented(3) has four code points and no place to break a line.
  const auto accented = [](int accents) {
    std::string text = "a";
    for (int i = 0; i < accents; ++i) text += "\u0301";
    return text;
  };
  // Joined into one cluster, which a font without them draws as a row of boxes.
  const auto people = [](int count) {
    std::vector<std::string> man(count, "\U0001F468");
    return Join(man, "\u200D");
  };
  const auto note = [](std::string_view issuer, std::string_view recipient, std::string_view product) {
    return Nota{.chave = kKey,
                .corpo = Em("emit", Tags(Concat("xNome=", issuer))) + Em("dest", Tags(Concat("xNome=", recipient))) +
                         Det(1, Tags(Concat("xProd=", product, " NCM=10063021 CFOP=5102 qCom=1.0000")))}
        .Xml();
  };
  // The accents are where poppler reads them, clipped or not; the boxes drawn for the people are words to it.
  const struct {
    std::string issuer, recipient, product;
    bool words_show_the_place;
  } cases[] = {
      {accented(100'000), "Ana", "Arroz", false},
      {people(10'000), "Ana", "Arroz", true},
      {"Moinho", people(50), "Arroz", true},
      {"Moinho", "Ana", people(60), true},
  };
  // The substitute box shows the hexadecimal code point U+1F468 in two rows, "01F" above "468".
  // The ellipsis follows the last one where the text was cut.
  const auto rows_of_a_box = [](std::string_view word) { return IsOneOf(word, {"01F", "468", "468…"}); };
  for (const auto& [issuer, recipient, product, words_show_the_place] : cases) {
    // The length identifies the case, since the texts themselves would fill the log with up to
    // 100,000 accents.
    SCOPED_TRACE(Length(issuer + recipient + product));
    Export(note(issuer, recipient, product));
    // The two codes read side by side on one line show that the oversized text has not pushed the
    // other cells of the item away.
    EXPECT_THAT(Text(), AllOf(HasSubstr("10063021 5102"), HasSubstr("FOLHA 1/")));
    // This looks at the ink on the page and not at words, so it also holds for the accents, whose
    // reported places prove nothing.
    EXPECT_THAT(PdfPagesInkedNearTheEdge(pdf_, kEdge), ElementsAre());
    if (words_show_the_place) {
      EXPECT_THAT(MisplacedWords(pdf_, rows_of_a_box), ElementsAre());
    }
  }
  // A browser keeps the accents inside their line too.
  Export(note(accented(100'000), "Ana", "Arroz"), "retrato.rtm", "FormatoExportacao=2");
  // The file named saida.pdf holds HTML at this point. The browser lays it out by itself, so the
  // result is printed to a second PDF and judged there.
  PrintInChromium(host_.Read("saida.pdf"), host_.Path("impresso.pdf"));
  EXPECT_THAT(PdfPagesInkedNearTheEdge(host_.Path("impresso.pdf"), kEdge), ElementsAre());
  // What its boxes cannot show is not laid out, so a hundred times the text takes a few times as long (3 and 6 on a
  // quiet machine, 11 on a busy one), where laying out all of it took hundreds of times as long.
  for (const auto& [longer, shorter] : {std::pair{accented(100'000), accented(1'000)}, {people(10'000), people(100)}}) {
    // A ratio of two runs on the same machine does not depend on its speed. The limit of 30 leaves
    // room above the busiest measurement and stays well below the hundreds of a full layout.
    EXPECT_LT(TimeRatio([&] { Export(note(longer, "Ana", "Arroz")); }, [&] { Export(note(shorter, "Ana", "Arroz")); }),
              30);
  }
}

TEST_F(Templates, TheLongestTextsAreNeitherLostNorOverlapped) {
  const std::string name(60, 'W');
  // "%0:s" takes the first argument again, so one name of 60 wide letters fills all six fields.
  const std::string party = Tags(Format("xNome=%s xLgr=%0:s nro=%0:s xCpl=%0:s xBairro=%0:s xMun=%0:s", name));
  std::string body = Em("emit", party) + Em("dest", party) + Em("entrega", party);
  body += Det(1, Tags(Format("cProd=%s xProd=%0:s%0:s vUnCom=12345678901.1234567891 vProd=9999999999999.99", name)),
              Em("infAdProd", Repeated("obs%d;|", 150)));
  // Em is used here because the value contains a blank, which in Tags separates one field from the
  // next.
  for (int item = 2; item <= 80; ++item) body += Det(item, Em("xProd", Format("item%d; %s", item, name)));
  // "%3.3d" pads the number to three digits, 001 to 120. Each instalment is worth 1.00, which
  // makes the printed amounts countable below.
  body += Em("cobr", Repeated("<dup><nDup>%3.3d</nDup><dVenc>2023-06-10</dVenc><vDup>1.00</vDup></dup>", 120));
  body += Em("infAdic", Em("infCpl", Repeated("cpl%d;|", 200)));

  // So many rows leave all the complementary information to the box at the foot.
  for (const auto& [model, rows] : {std::pair{"retrato.rtm", "7"}, {"paisagem.rtm", "999"}}) {
    SCOPED_TRACE(model);
    Export(
        Nota{.chave = kKey, .corpo = body}.Xml(), model,
        Concat("ImprimirDuplicata=1\nImprimirLocalRetiradaEntrega=1\nExibirAcrescimoEDesconto=1\nInfCplMaxRow=", rows));
    EXPECT_THAT(MisplacedWords(pdf_), ElementsAre());

    // Only line breaks are removed, since the amount searched for next contains a blank itself.
    const std::string text = RemoveChars(Text(), "\n");
    EXPECT_EQ(CountOccurrences(text, "R$ 1,00"), 120U);
    // The numbered markers begin at 2 for the items because the first one has only the long name
    // as its description.
    for (const auto& [word, first, last] : {std::tuple{"obs%d;", 1, 150}, {"item%d;", 2, 80}, {"cpl%d;", 1, 200}}) {
      for (int i = first; i <= last; ++i) EXPECT_EQ(CountOccurrences(text, Format(word, i)), 1U) << Format(word, i);
    }
  }
}

}  // namespace
}  // namespace kmr::report
