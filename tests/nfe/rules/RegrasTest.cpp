/*
 * Saves variations of a sample sale with the business rules switched on and compares each outcome
 * with a short verdict. The fixture shares one dataset and a fixed clock: a test chooses the
 * package, FillSale applies a line of changes, and Verdict saves and condenses the result. The
 * bulk of the cases come from casos.txt, whose lines are expanded and run for the packages named
 * above them. Other tests call the controller directly or judge notes read from XML. Switches set
 * on the dataset last until the test ends, so the order of steps within a test matters.
 */
#include <gmock/gmock.h>

#include <map>

#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/common/utils/Conversoes.h"
#include "nfe/src/model/converters/kmrNFeConvXmlToDataset.h"
#include "nfe/src/model/writers/kmrNFeEscritores.h"
#include "nfe/src/rules/Conjuntos.h"
#include "nfe/src/rules/kmrControllerRulesNFe.h"
#include "tests/support/FixedClock.h"
#include "tests/support/Folders.h"
#include "tests/support/SaleNote.h"
#include "tests/support/Thrown.h"

namespace kmr::nfe {
namespace {

using namespace platform;
using test::FillSale;
using test::Thrown;
using testing::HasSubstr;
using testing::StartsWith;
using enum TVersaoEsquema;

// "ok", the id, code and field of a rejection, or the class of any other failure.
std::string Verdict(TkmrNFeDataSets& datasets) {
  try {
    datasets.Salvar();
    return "ok";
  } catch (const EkmrNFeRuleException& error) {
    const std::string_view text = error.Message();
    // "[GC17]: 229 - Rejeição: ... Campo: IE_C17" becomes "GC17 229 IE_C17". When code and field
    // are empty, Trim leaves the bare id.
    return Trim(Concat(Between(text, "[", "]"), " ", Between(text, "]: ", " - "), " ", Split(text, "Campo: ").back()));
  } catch (const Exception& error) {
    return std::string(error.ClassName());
  }
}

class Regras : public testing::Test {
 protected:
  Regras() {
    datasets.ValidaRegrasNegocio = true;
    test::UsePackage(datasets, pl_008i2);
  }

  std::string VerdictOf(std::string_view changes) {
    FillSale(datasets, changes);
    return Verdict(datasets);
  }

  // A case with "*:" is tried on the first and on the middle item, where a rejection must leave the cursor.
  void Check(std::string_view expected, std::string_view changes) {
    if (!Contains(changes, "*:")) {
      EXPECT_EQ(VerdictOf(changes), expected);
      return;
    }
    // Every star in the changes becomes the item number, not just those before a colon.
    for (const std::string item : {"1", "2"}) {
      EXPECT_EQ(VerdictOf(ReplaceAll(changes, "*", item)), expected) << "in item " << item;
      // A passing save ends on the last of the three items, while a rejection stays on the item at
      // fault.
      EXPECT_EQ(datasets.Campo("nItem_H02").AsString(), expected == "ok" ? "3" : item);
    }
  }

  // The folder and the clock are declared before the dataset, so they exist when it is constructed
  // and outlive it.
  test::HostFolder host;
  test::FixedClock clock{test::kSaleTime};
  TkmrNFeDataSets datasets;
};

using Pieces = std::map<std::string_view, std::string>;

// Pieces are stored already expanded, so one pass is enough. A piece must be defined above its
// first use, as at() throws for an unknown name.
std::string Expand(std::string_view words, const Pieces& pieces) {
  std::string expanded;
  for (std::string_view word : Split(words, " ")) {
    expanded.append(word.starts_with('$') ? pieces.at(word) : word).append(" ");
  }
  return expanded;
}

TEST_F(Regras, EachCaseGetsItsVerdict) {
  const std::string path = test::SourcePath("tests/nfe/rules/casos.txt");
  // The keys of pieces and the names in packages are views into this string, so it has to outlive
  // both.
  const std::string text = ReadFile(path);
  Pieces pieces;
  std::vector<std::string_view> packages;
  int number = 0;
  for (std::string_view line : SplitLines(text)) {
    // Counted before blank lines and comments are skipped, so that the trace points at the real
    // line of casos.txt.
    ++number;
    const std::vector<std::string_view> columns = Split(line, "|");
    if (line.empty() || line.starts_with('#')) continue;
    if (line.starts_with('[')) {
      // Holds for the cases below until the next bracketed line replaces it.
      packages = Split(Between(line, "[", "]"), " ");
    } else if (line.starts_with('$')) {
      pieces[TrimView(columns[0])] = Expand(columns.at(1), pieces);
    } else {
      // Set anew for each case, or the exceptions in the third column of one case would carry over
      // to the next.
      datasets.ExcecoesDeRegras = columns.size() > 2 ? columns[2] : "";
      for (std::string_view package : packages) {
        const testing::ScopedTrace trace(path.c_str(), number, std::string(package));
        test::UsePackage(datasets, StrToVersaoEsquema(package));
        Check(TrimView(columns[0]), Expand(columns.at(1), pieces));
      }
    }
  }
}

TEST_F(Regras, EveryPackageGetsTheSetOfItsManualAndPassesAValidNote) {
  // The number of rules each manual brings; 0 marks a manual without a set, for which no note is
  // saved. A package whose manual isn't listed makes at() throw, which fails the test.
  const std::map<TVersaoManual, std::size_t> sizes = {{TVersaoManual::vm30, 0},
                                                      {TVersaoManual::vm40, 91},
                                                      {TVersaoManual::vm50, 102},
                                                      {TVersaoManual::vm50a, 183},
                                                      {TVersaoManual::vm60, 0}};
  for (int ordinal = 0; ordinal < kTotalVersoesEsquema; ++ordinal) {
    const auto package = static_cast<TVersaoEsquema>(ordinal);
    SCOPED_TRACE(VersaoEsquemaToStr(package));
    const std::size_t size = sizes.at(VersaoEsquemaToVersaoManual(package));
    EXPECT_EQ(CriarRegrasOficiais(package).size(), size);
    if (size == 0) continue;
    test::UsePackage(datasets, package);
    EXPECT_EQ(VerdictOf(""), "ok");
  }
}

TEST_F(Regras, ARejectionIsLoggedAndLeavesTheNoteInTheBatch) {
  datasets.SetDiretorioLogErro(host.Path("erros"));
  FillSale(datasets, "IE_C17=");
  EXPECT_EQ(Thrown<EkmrNFeRuleException>([&] { datasets.Salvar(); }),
            "[GC17]: 229 - Rejeição: IE do Emitente não informada.\r\nVerifique o Campo: IE_C17");
  EXPECT_THAT(host.Read("erros/nfe_exception.log"), HasSubstr("EkmrNFeRuleException : [GC17]"));
  EXPECT_EQ(datasets.LoteNFe().size(), 1U);

  // The same note passes once validation is off, so the rule alone had stopped it.
  datasets.ValidaRegrasNegocio = false;
  EXPECT_EQ(VerdictOf("IE_C17="), "ok");
}

TEST_F(Regras, RepeatingGroupsMayReachTheirLimitButNotPassIt) {
  // Repeats the words with a space between: two times "+DUP nDup_Y08=1" opens two records and
  // fills each.
  const auto repeated = [](std::string_view words, int times) { return Join(std::vector(times, words), " "); };
  for (const auto& [words, limit, id] : {std::tuple{"2:+DI 2:nDI_I19=1", 100, "GI01"},
                                         {"2:nDI_I19=1 2:+ADI 2:nAdicao_I26=1", 100, "GI18"},
                                         {"+DUP nDup_Y08=1", 120, "GY01"}}) {
    EXPECT_EQ(VerdictOf(repeated(words, limit)), "ok");
    EXPECT_EQ(VerdictOf(repeated(words, limit + 1)), id);
  }
}

// A save computes the key, so only the controller by itself can meet a wrong one.
TEST_F(Regras, AWrongCheckDigitIsRejected) {
  const auto note = CriarEscritor(pl_008i2);
  note->SetXMLDicionario(datasets.XMLDicionario());
  note->Incluir();
  // The key ends in 8, but its first 43 digits, weighted 2 to 9 from the right, sum to 334; 334
  // mod 11 is 4, so the right digit is 11 - 4 = 7.
  note->Campo("Id_A03").SetAsString("NFe35170111222333000181550010000000051000000058");
  const auto run = [&] {
    TkmrControllerRulesNFe{note.get(), "GB06.1 GB07 GB12.1", pl_008i2}.AplicarRegras(TTipoRegraKind::rkSefaz);
  };
  EXPECT_THAT(Thrown(run), StartsWith("[GA03]: 502"));
  // Now the field agrees with the last digit of the key, which gets the run past GA03 and on to
  // GB23.
  note->Campo("cDV_B23").SetAsString("8");
  EXPECT_THAT(Thrown(run), StartsWith("[GB23]: 253"));
}

TEST_F(Regras, AControllerWithoutANoteSaysSo) {
  for (TTipoRegraKind kind : {TTipoRegraKind::rkQuarn, TTipoRegraKind::rkSefaz}) {
    EXPECT_EQ(
        Thrown<EkmrNFeRuleException>([&] { TkmrControllerRulesNFe{.VersaoEsquema = pl_006e}.AplicarRegras(kind); }),
        "DataSet não configurado para validação da NFe.");
  }
}

// Each was accepted on the day of its issue. GO09_10 came with technical note 2015.002 and has no starting date; it
// refuses the suspended IPI (CST 55) of the first under the framing code 999.
TEST_F(Regras, AnAuthorisedNoteBreaksOnlyARuleThatCameAfterIt) {
  REQUIRE_CORPUS();
  for (const auto& [name, package, issue, rejection] :
       {std::tuple{"3.10-authorised", pl_008f, DateTimeFields{2015, 1, 31, 15, 57, 19}, "GO09_10 388 cEnq_O06"},
        {"3.10-five-items", pl_008f, DateTimeFields{2015, 3, 27, 9, 40}, ""},
        {"2.00-signed", pl_006j, DateTimeFields{2010, 11, 2, 12}, ""},
        {"2.00-signed", pl_006s, DateTimeFields{2010, 11, 2, 12}, ""}}) {
    SCOPED_TRACE(Concat(name, " ", VersaoEsquemaToStr(package)));
    // Rules with a starting date are judged as of the note's issue. This clock lasts for one round
    // of the loop.
    const test::FixedClock issue_time(issue);
    test::UsePackage(datasets, package);
    TkmrNFeConvXmlToDataset reader;
    reader.Xml = ReadFile(test::CorpusPath(Concat("notes/", name, ".xml")));
    reader.XmlDicionario = datasets.XMLDicionario();
    reader.VersaoEsquema = package;
    const auto note = reader.ConvertDataset();
    // The converted note is a dataset of its own, so the fixture's switch doesn't reach it.
    note->ValidaRegrasNegocio = true;
    if (*rejection != '\0') {
      EXPECT_EQ(Verdict(*note), rejection);
      // Exempting the one expected rule, here "GO09_10", and saving again shows that the note
      // breaks no other.
      note->ExcecoesDeRegras = Split(rejection, " ").front();
    }
    EXPECT_EQ(Verdict(*note), "ok");
  }
}

TEST_F(Regras, AutoFillShowsInTheXmlAndInItsKey) {
  datasets.ValidaRegrasNegocioQuarn = true;
  // An empty code and a zero are treated alike: both are filled from the note number, 77.
  for (std::string_view code : {"", "0"}) {
    FillSale(datasets, Concat("CPF_E03=52998224725 cNF_B03=", code));
    datasets.Campo("verProc_B27").SetAsString("");
    ASSERT_EQ(Verdict(datasets), "ok");
    const std::string& xml = datasets.LoteNFe().back();
    // The key already holds the filled code, so filling has to come before the key is computed.
    // The weighted sum of its first 43 digits is 407, a multiple of 11, which gives the check
    // digit 0.
    EXPECT_THAT(xml, HasSubstr("Id=\"NFe35170311222333000181550010000000771000000770\""));
    EXPECT_THAT(xml, HasSubstr("<cNF>00000077</cNF>"));
    EXPECT_THAT(xml, HasSubstr("<cDV>0</cDV>"));
    EXPECT_THAT(xml, HasSubstr("<verProc>1.0</verProc>"));
    EXPECT_THAT(xml, HasSubstr("<dest><CPF>52998224725</CPF><xNome>"));
  }
}

TEST_F(Regras, AutoFillDropsTheDocumentsOfARecipientAbroadAlsoFromASavedNote) {
  datasets.ValidaRegrasNegocio = false;
  ASSERT_EQ(VerdictOf("UF_E12=EX CPF_E03=52998224725"), "ok");
  datasets.ValidaRegrasNegocioQuarn = true;
  // Saves the same note again without refilling it, so the CPF of the first save is still there to
  // be dropped.
  ASSERT_EQ(Verdict(datasets), "ok");
  EXPECT_THAT(datasets.LoteNFe().back(), HasSubstr("<dest><idEstrangeiro/><xNome>"));
  // A code that is already set is kept.
  EXPECT_THAT(datasets.LoteNFe().back(), HasSubstr("<cNF>12345678</cNF>"));
}

}  // namespace
}  // namespace kmr::nfe
