// TX2, REC and JSON, through the converter and the shipped dictionaries.

#include <gmock/gmock.h>

#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/model/converters/kmrNFeConverter.h"
#include "nfe/src/model/converters/kmrNFeRecToDs.h"
#include "platform/runtime/Json.h"
#include "platform/xml/Xml.h"
#include "tests/support/EngineData.h"
#include "tests/support/Folders.h"
#include "tests/support/Notes.h"
#include "tests/support/Thrown.h"
#include "tests/support/TimeRatio.h"

namespace kmr::nfe {
namespace {

using namespace platform;
using test::CorpusPath;
using test::SourcePath;
using test::StagePath;
using test::Thrown;
using testing::HasSubstr;
using testing::StartsWith;
using enum TLayoutConvKind;
using enum TVersaoEsquema;

constexpr std::pair<TLayoutConvKind, std::string_view> kExamples[] = {
    {lkTXTDataSet, "examples/nota.tx2"}, {lkTXTRec, "examples/nota.rec"}, {lkTXTJson, "examples/nota.json"}};

std::string Example(std::string_view extension) { return ReadFile(SourcePath(Concat("examples/nota.", extension))); }

// The texts of the nodes that `xpath` selects from infNFe, joined by "|".
std::string Texts(std::string_view note, std::string_view xpath) {
  const XmlDocument document = XmlDocument::Parse(note);
  std::vector<std::string> texts;
  for (const XmlNode node : document.Root().Select(xpath)) texts.push_back(node.Text());
  return Join(texts, "|");
}

class Converter : public testing::Test {
 protected:
  Converter() { converter.SetDiretorioTemplates(StagePath("Templates/vm60")); }

  std::string Convert(TLayoutConvKind layout, std::string_view input,
                      TEntradaDoLote entry = TEntradaDoLote::kArquivoOuTexto) {
    return converter.ConvertToXml(input, "4.00", layout, pl_010c, false, entry);
  }

  std::size_t CutsOf(TLayoutConvKind layout, std::string_view input) {
    std::vector<TCorte> cuts;
    converter.ConvertToXml(input, "4.00", layout, pl_010c, false, TEntradaDoLote::kSomenteTexto, &cuts);
    return cuts.size();
  }

  test::HostFolder host;
  TkmrNFeConverter converter;
};

TEST_F(Converter, TheSameNoteAsTx2RecAndJsonGivesIdenticalXml) {
  const std::string note = Convert(lkTXTDataSet, Example("tx2"));
  EXPECT_THAT(note, testing::EndsWith("</infNFe>\r\n"));
  EXPECT_EQ(Texts(note, "emit/xNome | det/prod/vProd | transp/vol/lacres | cobr/dup/nDup | pag//vPag"),
            "Moinho Pinhão & Araucária Ltda|800.00|200.00|A-7731|001|002|1000.00");
  for (const auto& [layout, file] : kExamples) EXPECT_EQ(Convert(layout, SourcePath(file)), note) << file;
  EXPECT_EQ(Convert(lkTXTDataSet, Example("tx2") + Example("tx2")), note + note);
  EXPECT_EQ(Convert(lkTXTRec, Example("rec") + Example("rec")), note + note);
}

TEST_F(Converter, ReadsItsOwnXmlBackIntoDatasets) {
  const std::string note = Convert(lkTXTDataSet, Example("tx2"));
  const auto datasets = converter.ConvertXmlToDataSet(Concat("<NFe>", note, "</NFe>"), "", pl_010c, false);
  EXPECT_EQ(datasets->TextoDoLote(), note);
}

TEST_F(Converter, AwkwardTextComesBackUnchanged) {
  const std::string texts[] = {"Pão d'água & cia <1>", std::string(115, 'a') + R"(""""")", "CDATA[</xProd><x>",
                               "a <![CDATA[<b>]]> c", "end_of_line"};
  for (const auto& [layout, file] : kExamples) {
    for (const std::string& text : texts) {
      const std::string input = ReplaceFirst(ReadFile(SourcePath(file)), "Farinha de trigo, saco de 25 kg",
                                             layout == lkTXTJson ? EscapeJson(text) : text);
      EXPECT_EQ(Texts(Convert(layout, input), "det[1]/prod/xProd | det[1]/prod/NCM"), text + "|11010010") << file;
    }
  }
}

TEST_F(Converter, TextFromOutsideIsNeverReadAsAFile) {
  const std::string secret = host.Write("secret.txt", "top secret");
  EXPECT_THAT(Thrown([&] { Convert(lkTXTDataSet, secret); }), HasSubstr("top secret"));
  EXPECT_THAT(Thrown([&] { Convert(lkTXTDataSet, secret, TEntradaDoLote::kSomenteTexto); }),
              testing::Not(HasSubstr("top secret")));
  EXPECT_EQ(Convert(lkTXTRec, SourcePath("examples/nota.rec"), TEntradaDoLote::kSomenteTexto), "");
}

TEST_F(Converter, RefusesAnUnknownLayoutAndAMissingDictionary) {
  EXPECT_EQ(Thrown<EkmrNFEConvertDateException>([&] { Convert(TLayoutConvKind{4}, "x"); }),
            "Layout de Conversão Inválido.");
  converter.SetDiretorioTemplates(host.Path("T"));
  EXPECT_EQ(Thrown<EkmrTemplateNotFoundException>([&] { converter.ConvertToXml("x", "", lkTXTRec, pl_010c, true); }),
            "Arquivo de template do conversor não encontrado: " + host.Path("T/Conversor/NFeDataSets_Exportacao.xml"));
}

TEST_F(Converter, Tx2FaultsAreReportedWithTheirLine) {
  const Replacement cases[] = {
      {"", "Conteúdo a ser convertido é inválido."},
      {"incluir\n\ncUF_B02 =  35", "Não foi possível converter a Linha: [2] cUF_B02 =  35\rErro: Campo cUF_B02  não"},
      {"INCLUIR\r \r", "Não foi possível converter a Linha: [1]  \rErro: Campo  não encontrado"},
      {"INCLUIR\nxProd_I04=fora do item", "Não foi possível converter a Linha: [1] xProd_I04=fora do item\rErro: I: "},
      {"INCLUIR\nINCLUIRPARTE= VOL", "Parte  VOL não encontrada."},
      {"INCLUIR", "NFe não foi Salva."},
      {"INCLUIR\nINCLUIR\nCANCELAR", "NFe não foi Salva."},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_THAT(Thrown<EkmrNFeDataSetException>([&, text = text] { Convert(lkTXTDataSet, text); }),
                StartsWith(std::string(message)));
  }
  EXPECT_EQ(Convert(lkTXTDataSet, "INCLUIR\n Cancelar =x"), "");

  // The line and its failure, which quotes the name again, are quoted in part.
  const std::string name(1'000'000, 'x');
  const std::string long_name =
      Thrown<EkmrNFeDataSetException>([&] { Convert(lkTXTDataSet, "INCLUIR\n" + name + "=1"); });
  EXPECT_THAT(long_name, StartsWith("Não foi possível converter a Linha: [1] xxx"));
  EXPECT_LT(long_name.size(), 1000U);
  EXPECT_LT(host.Read("nfe_exception.log").size(), 2000U);
}

TEST_F(Converter, ALineBreakInJsonInjectsNoCommand) {
  const std::string json = ReplaceFirst(Example("json"), "Entregar pela", R"(Entregar\nCANCELAR\rpela)");
  EXPECT_EQ(Texts(Convert(lkTXTJson, json), "infAdic"), "Entregar CANCELAR pela manhã.");
}

TEST_F(Converter, RepeatedPartsOfAnItemStayUnderTheirParents) {
  const std::string parts[] = {
      "I18|d1|\nI25|1|\nI25|2|\nI18|d2|\nI25|3|\nI50||\nI52|r1|\nI50||\nI52|r2|\nM||",
      "INCLUIRPARTE=DI\nnDI_I19=d1\nINCLUIRPARTE=ADI\nnAdicao_I26=1\nINCLUIRPARTE=ADI\nnAdicao_I26=2\n"
      "INCLUIRPARTE=DI\nnDI_I19=d2\nINCLUIRPARTE=ADI\nnAdicao_I26=3\n"
      "INCLUIRPARTE=DETEXPORT\nINCLUIRPARTE=EXPORTIND\nnRE_I53=r1\n"
      "INCLUIRPARTE=DETEXPORT\nINCLUIRPARTE=EXPORTIND\nnRE_I53=r2\nSALVARITEM"};
  const std::string note = Convert(lkTXTRec, ReplaceFirst(Example("rec"), "M||", parts[0]));
  EXPECT_EQ(Texts(note, "det[1]/prod/DI | det[1]/prod/detExport"), "d112|d23|r1|r2");
  EXPECT_EQ(Convert(lkTXTDataSet, ReplaceFirst(Example("tx2"), "SALVARITEM", parts[1])), note);
}

TEST_F(Converter, ANoteWhoseItemsAreAllCutTakesLittleLongerThanOneWhoseItemsFit) {
  constexpr int kItems = 6'000;
  // The example with copies of its last item, each named with `characters` characters, of which its field keeps 120.
  const auto note = [](std::string_view extension, std::string_view item_start, std::string_view after_items,
                       std::size_t characters) {
    const std::string example =
        ReplaceAll(Example(extension), "Fubá de milho, pacote de 5 kg", std::string(characters, 'X'));
    const std::size_t last = example.rfind(item_start);
    const std::size_t end = example.find(after_items);
    std::string text = example.substr(0, example.find(item_start));
    for (int i = 0; i < kItems; ++i) text += example.substr(last, end - last);
    return text + example.substr(end);
  };
  const auto tx2 = [&](std::size_t characters) { return note("tx2", "INCLUIRITEM", "vBC_W03", characters); };
  const auto xml = [&](std::size_t characters) {
    const std::string written = Convert(lkTXTDataSet, tx2(std::min<std::size_t>(characters, 120)));
    return ReplaceAll(Concat("<NFe>", written, "</NFe>"), std::string(120, 'X'), std::string(characters, 'X'));
  };
  const struct {
    std::string_view layout;
    std::function<std::string(std::size_t)> input;
    std::function<std::size_t(std::string_view)> cuts;
  } cases[] = {
      {"tx2", tx2, [&](std::string_view text) { return CutsOf(lkTXTDataSet, text); }},
      {"rec", [&](std::size_t characters) { return note("rec", "\nH|", "\nW|", characters); },
       [&](std::string_view text) { return CutsOf(lkTXTRec, text); }},
      {"xml", xml,
       [&](std::string_view text) {
         const auto datasets = converter.ConvertXmlToDataSet(text, "", pl_010c, false);
         datasets->TextoDoLote();
         return datasets->Cortes().size();
       }},
  };
  for (const auto& [layout, input, cuts] : cases) {
    const std::string cut = input(130);
    const std::string fitting = input(110);
    EXPECT_EQ(cuts(cut), static_cast<std::size_t>(kItems)) << layout;
    EXPECT_EQ(cuts(fitting), 0U) << layout;
    EXPECT_LT(test::TimeRatio([&] { cuts(cut); }, [&] { cuts(fitting); }), 2) << layout;
  }
}

TEST(Examples, PassTheSchemaAndTheFixedRules) {
  REQUIRE_CORPUS();
  const test::InstalledEngine engine;
  engine.host.Link("Templates", StagePath("Templates"));
  TkmrNFeConverter converter;
  converter.SetDiretorioTemplates("\\Templates\\vm60");
  const std::string notes[] = {
      converter.ConvertToXml(SourcePath("examples/nota.tx2"), "4.00", lkTXTDataSet, pl_010c, false),
      converter.ConvertToXml(SourcePath("examples/nota.txt"), "4.00", lkTXTDic, pl_010c, false),
      converter.GeraNFs_Random(1, "41", "11222333000181", "4.00")};
  const std::string clean = engine.Validate(test::SignedNote());
  for (const std::string& note : notes) {
    EXPECT_EQ(engine.Validate(test::SignNote(Concat("<NFe xmlns=\"", kNFeNamespace, "\">", Trim(note), "</NFe>"))),
              clean);
  }
}

// --- REC

std::string Dictionary(std::string_view manual) {
  return StagePath(Concat("Templates/", manual, "/Conversor/NFeDataSets.xml"));
}

// However many there are, the values without a field make one line of the error list and of the log.
TEST_F(Converter, RecValuesWithoutAFieldGoOnlyToOneLineOfTheErrorList) {
  TkmrNFeRecToDs reader;
  reader.XMLDicionario = Dictionary("vm60");
  const std::pair<std::string, std::string> cases[] = {
      {"sobra", ""},
      {"sobra|sobra|\nZZ9|" + Join(std::vector<std::string>(10'000, "1"), "|"), ", e para outros 10001 valores"},
  };
  for (const auto& [extra, others] : cases) {
    const std::string log_before = FileExists(host.Path("nfe_exception.log")) ? host.Read("nfe_exception.log") : "";
    reader.SetTXT(ReplaceFirst(Example("rec"), "X|0|", " x| 0 |" + extra));
    EXPECT_EQ(reader.ConverterXML(), Convert(lkTXTRec, Example("rec")));
    const std::string line = "Não foi encontrado campo configurado para o Grupo X na posição 3" + others;
    EXPECT_THAT(reader.ErrorList, testing::ElementsAre("EXCEPTION, EkmrDataSetFieldNotFoundException, " + line));
    EXPECT_EQ(CountOccurrences(host.Read("nfe_exception.log").substr(log_before.size()), "\n"), 1U) << others;
  }
}

// The published layouts name the element of each position, so they judge the dictionaries.
TEST_F(Converter, RecPositionsFollowThePublishedLayouts) {
  REQUIRE_CORPUS();
  for (const auto& [package, manual, file] :
       {std::tuple{pl_008i2, "vm50a", "rec/layout-3.10.txt"}, std::tuple{pl_010c, "vm60", "rec/layout-4.00.txt"}}) {
    TkmrNFeDataSets datasets;
    datasets.Preparar(package, Dictionary(manual), "");
    TkmrRecParser parser;
    parser.OnGroupSelected = [&, has_payment = package == pl_010c](std::string_view id, auto tags) {
      if (IsOneOf(id, {"NOTAFISCAL", "ZX01"}) || (id == "YA" && !has_payment)) return;
      for (const TRecElements& tag : tags) {
        if (IsOneOf(tag.Value, {"pk_nItem", "item", "CSRT"})) continue;
        EXPECT_EQ(datasets.Campo(id, tag.Index).Tag(), tag.Value) << id;
      }
    };
    parser.SetREC(CorpusPath(file));
    parser.Execute();
  }
}

TEST_F(Converter, PublishedRecSamplesLandInTheirElements) {
  REQUIRE_CORPUS();
  const struct {
    TVersaoEsquema package;
    std::string_view manual, file;
    std::vector<Replacement> expected;
  } samples[] = {
      {pl_006u,
       "vm50",
       "rec/sample-2.00.txt",
       {{"ide/dEmi | ide/tpNF | ide/cMunFG | ide/tpAmb | ide/verProc", "2010-11-02|1|3550308|2|2.0.3"},
        {"dest/CNPJ | dest/IE | dest/email", "02536490000170|115399484115|contato@example.com"},
        {"det/prod/CFOP | det/prod/indTot | det/prod/xPed | det/prod/nItemPed", "5122|1|060110-1030|1"},
        {"det//ICMS00/pICMS | det//IPI/cEnq | det//IPINT | det//PISAliq/vPIS", "18.00|999|52|14.57"},
        {"total//vBC | total//vProd | total//vCOFINS | total//vNF", "588.78|833.12|67.11|833.12"},
        {"transp/vol/pesoB | cobr/dup/dVenc | infAdic/obsCont/@xCampo", "50.000|2010-12-20|EMAIL"}}},
      {pl_008i2,
       "vm50a",
       "rec/sample-3.10.txt",
       {{"ide/NFref/refNF/nNF | ide/NFref/refNFP/CPF | ide/NFref/refECF/nCOO", "587878|11144477735|114"},
        {"ide/NFref[3]/refCTe", "35150268252816000146570010000016161002008472"},
        {"retirada/CNPJ | entrega/xMun | autXML/*", "15648897000131|Sao Paulo|01178298000782|11144477735"},
        {"det/prod/NVE | total//vTotTrib", "AB0001|AA0022|AF1111|165.43"},
        {"transp/transporta/xMun | transp/transporta/UF", "Guarulhos|SP"}}},
      {pl_010c,
       "vm60",
       "rec/sample-4.00.txt",
       {{"det[1]/prod/CEST | det[1]/prod/gCred/vCredPresumido | det[1]//ICMS10/vICMSST", "1700700|100|3.06"},
        {"det[1]//IPITrib/* | det[2]//ICMS70/pRedBC", "50|25.30|0.00|0.12|61.11"},
        {"total//vST | total//vNF | transp//xMun | transp//UF", "12.39|116.39|SAO PAULO|SP"},
        {"pag/detPag/tPag | pag/detPag/vPag", "01|116.39"}}},
  };
  for (const auto& [package, manual, file, expected] : samples) {
    SCOPED_TRACE(file);
    TkmrNFeDataSets datasets;
    datasets.Preparar(package, Dictionary(manual), "");
    TkmrNFeRecToDs reader;
    reader.SetTXT(CorpusPath(file));
    reader.Converter(datasets);
    const std::string note = datasets.TextoDoLote();
    EXPECT_THAT(reader.ErrorList, testing::IsEmpty());
    for (const auto& [xpath, texts] : expected) EXPECT_EQ(Texts(note, xpath), texts);

    TkmrRecParser parser;
    parser.OnGroupSelected = [&](std::string_view id, auto values) {
      for (const TRecElements& value : values) {
        if (value.Value.empty() || id == "NOTAFISCAL") continue;
        if (IsOneOf(datasets.Campo(id, value.Index).Tag(), {"Id", "cDV"})) continue;  // computed anew
        EXPECT_TRUE(Contains(note, Concat(">", value.Value, "<")) || Contains(note, Concat("\"", value.Value, "\"")))
            << id << " lost " << value.Value;
      }
    };
    parser.SetREC(CorpusPath(file));
    parser.Execute();
  }
}

}  // namespace
}  // namespace kmr::nfe
