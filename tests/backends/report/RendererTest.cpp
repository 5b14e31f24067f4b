// The renderer alone, on small templates and data.

#include "backends/report/Renderer.h"

#include <gmock/gmock.h>

#include "platform/runtime/Json.h"
#include "platform/runtime/Process.h"
#include "platform/runtime/Text.h"
#include "tests/support/Folders.h"
#include "tests/support/Pdf.h"
#include "tests/support/StandInProgram.h"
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

// The value is escaped, so quotes and control characters can be given as they are; the name goes
// in unchanged.
std::string Field(std::string_view name, std::string_view value) {
  return Format(R"({"Name":"%s","Value":"%s"})", name, EscapeJson(value));
}

// Each record is its members, joined by commas.
std::string Dataset(std::string_view name, const std::vector<std::string>& records) {
  // Two records a and b become [[a],[b]]. The result is itself a member, so it can be put into a
  // record to nest one dataset in another.
  return Format(R"({"Name":"%s","MasterFields":"Link","Items":[[%s]]})", name, Join(records, "],["));
}

// Tests share one cycle: `Use` sets the template and data, then `Pages` or `Failure` exports with
// `settings_`. Other changes to `settings_` last until the end of the test, so a format or target
// set earlier still holds after a later `Use`.
class Rendering : public testing::Test {
 protected:
  // Gives each test a template and data that export as they are, for those that look at something
  // else.
  Rendering() { Use("<band><text>{A}</text></band>", Field("A", "texto")); }

  void Use(std::string_view bands, const std::string& record, std::string_view attributes = {}) {
    // Overwrites the same file each time, so a test may call this in a loop, and error messages
    // can be checked for this one name.
    settings_.TemplateFile = host_.Write("modelo.rtm", Concat("<report ", attributes, ">", bands, "</report>"));
    settings_.ReportData = "[" + Dataset("Dados", {record}) + "]";
  }

  // Reads the export back as PDF, so the format must not be HTML at this point.
  std::vector<std::string> Pages() {
    renderer_->Export(settings_);
    return PdfPages(settings_.ExportFile);
  }

  std::string Failure() {
    return Thrown([&] { renderer_->Export(settings_); });
  }

  // Must stay above `settings_`, whose initializer calls it: members are initialized in the order
  // of their declaration.
  HostFolder host_;
  PrintSettings settings_{.ExportFile = host_.Path("saida.pdf")};
  std::shared_ptr<Renderer> renderer_ = CurrentRenderer();
};

TEST_F(Rendering, FillsAndMasksValues) {
  // The form of the value picks its mask: fourteen characters or eleven digits are grouped as a
  // `taxid`, while 'PASSPORT123', also eleven long, stays as it is. Twelve digits beginning with
  // 55 make a phone with a country code; in eleven, 55 is the area code. The bracketed part
  // vanishes with its placeholder, so '0,00' leaves "a b". In the key, the series is digits 23 to
  // 25 and the number the nine after them. Braces and brackets that come from a value are printed,
  // not interpreted.
  const struct {
    std::string_view pattern, value, printed;
  } cases[] = {
      {"{A|key}", "3518083412", "3518 0834 12"},
      {"{A|taxid}", "12ABC34501DE35", "12.ABC.345/01DE-35"},
      {"{A|taxid}", "12345678909", "123.456.789-09"},
      {"{A|taxid}", "PASSPORT123", "PASSPORT123"},
      {"{A|postcode}", "01001000", "01001-000"},
      {"{A|phone}", "55999998888", "(55) 99999-8888"},
      {"{A|phone}", "551133334444", "+55 (11) 3333-4444"},
      {"{A|datetime}", "2021-02-04T00:00:00-04:00", "04/02/2021 00:00:00"},
      {"{A|datetime}", "ontem", "ontem"},
      {"{A|key-series} {A|key-number|number}", "35180834128745000152550010000476861118934859", "001 000.047.686"},
      {"a[ de {A|nonzero}] b", "0,00", "a b"},
      {"a[ de {A|nonzero}] b", "0,01", "a de 0,01 b"},
      {"a{Unknown} {Unknown,A}", "b", "a b"},
      {"\\[{A}\\]", "{A} [fi]", "[{A} [fi]]"},
      {"{A}", "\r\num\rdois\ttrês\x01", "um\ndois três"},
  };
  for (const auto& [pattern, value, printed] : cases) {
    Use(Concat("<band><text>", pattern, "</text></band>"), Field("A", value));
    EXPECT_EQ(Trim(Pages().at(0)), printed) << pattern;
  }
}

TEST_F(Rendering, SkipsPlaceholdersAndWhatAConditionHides) {
  // `Lotes` has N as 2, empty and 3. The first record prints "nota 2", with `A` taken from the
  // outer record; the empty one prints nothing, and 3 falls to the `unless` text. 'Absent' is
  // passed over for the next name in the list. `Vazio` holds just an empty record, so even its
  // title is left out.
  const std::string link = Field("Link", "1") + ",";
  Use(R"(<band title="LOTES" dataset="Absent,Lotes">
           <text if="N=1,2">{A} {N}</text><text unless="N=1,2">outro</text>
         </band>
         <band title="VAZIO" dataset="Vazio"><text>linha</text></band>)",
      Concat(Field("A", "nota"), ",", Dataset("Vazio", {link + Field("N", "")}), ",",
             Dataset("Lotes", {link + Field("N", "2"), link + Field("N", ""), link + Field("N", "3")})));
  EXPECT_EQ(Trim(Pages().at(0)), "LOTES\nnota 2\noutro");
}

TEST_F(Rendering, AnAbsentDatasetFailsOnlyWhenSubreportsAreValidated) {
  Use(R"(<band><text>{A}</text><repeat dataset="Absent"><text>x</text></repeat></band>)", Field("A", "texto"));
  EXPECT_EQ(Trim(Pages().at(0)), "texto");
  settings_.ValidateSubreports = true;
  EXPECT_THAT(Failure(), AllOf(HasSubstr("subreport"), HasSubstr("datapipeline"), HasSubstr("Absent")));
}

TEST_F(Rendering, ABadTemplateIsRefusedWithItsNameAndFault) {
  // Unknown elements, attributes and masks are refused instead of skipped, so a misspelling such
  // as "heigth" is reported. The two circular cases must end in an error too: a file that includes
  // itself and a definition that uses itself.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"<band><script/></band>", "<script>"},
      {R"(<band heigth="3"/>)", "heigth"},
      {R"(<band height="-3"/>)", "height"},
      {"<band><text>{A|cnpj}</text></band>", "cnpj"},
      {"<band><text>[{A}</text></band>", "sem par"},
      {R"(<use name="nada"/>)", "nada"},
      {R"(<include file="ausente.rti"/>)", "ausente.rti"},
      {R"(<include file="modelo.rtm"/>)", "circular"},
      {R"(<define name="a"><box><use name="a"/></box></define><band><use name="a"/></band>)", "circular"},
      {"<band>", "band"},
  };
  for (const auto& [bands, fault] : cases) {
    Use(bands, Field("A", "texto"));
    EXPECT_THAT(Failure(), AllOf(HasSubstr("modelo.rtm"), HasSubstr(fault)));
  }
}

TEST_F(Rendering, WhatNoPageCanHoldIsRefused) {
  // The first case leaves the band no room below the header; in the second, the barcode alone is
  // taller than the page. Starting another page can't help, so the export has to stop with an
  // error.
  for (const std::string_view bands :
       {R"(<header height="290"/><band><text>a</text></band>)", R"(<band><barcode height="400">1</barcode></band>)"}) {
    Use(bands, Field("A", "texto"));
    EXPECT_EQ(Failure(), "O conteúdo não cabe na página do modelo.");
  }
}

TEST_F(Rendering, AFixedTextIsCutToWhatThePageCanShowAndAFlowingOneLosesNothing) {
  // Without a break point, and for the band too wide for Pango to measure in one piece.
  Use("<header><text>{A}</text></header><band><text>fim</text></band>", Field("A", std::string(20'000, 'W')));
  const std::vector<std::string> pages = Pages();
  // Stops the test here if there is no page, since the next line reads the first one.
  ASSERT_EQ(pages.size(), 1U);
  EXPECT_THAT(pages[0], AllOf(HasSubstr("W…"), HasSubstr("fim")));
  EXPECT_LT(CountOccurrences(pages[0], "W"), 10'000U);

  // On a page this large the text fills many lines, broken inside the one long word, and the count
  // shows that no letter is lost at a break.
  const std::string long_text(300'000, 'W');
  Use("<band><text>{A}</text></band>", Field("A", long_text), R"(width="5000" height="5000")");
  const std::string page = Pages().at(0);
  EXPECT_EQ(CountOccurrences(page, "W"), long_text.size());
  EXPECT_GT(CountOccurrences(page, "\n"), 100U);
}

TEST_F(Rendering, AFlowingTextTakesTimeLinearInItsLengthHoweverManyPagesItFills) {
  // Three lines of five letters to a page, so that the longer text fills thousands.
  constexpr std::size_t kShorter = 20'000;
  // Each length has its own target, so the longer output is still there to be read after the
  // timing.
  const auto export_text = [&](std::size_t length, std::string_view target) {
    Use("<band><text>{A}</text></band>", Field("A", std::string(length, 'A')), R"(width="19" height="19" margin="3")");
    settings_.ExportFile = host_.Path(target);
    renderer_->Export(settings_);
  };
  // PDF has to come last: both formats write to the same two targets, and the pages are read below
  // from what the last pass left.
  for (const auto& [format, name] : {std::pair{ExportFormat::kHtml, "html"}, {ExportFormat::kPdf, "pdf"}}) {
    settings_.Format = format;
    // The longer run, with more memory to reach, is the one that a busy machine slows most (5.6 seen beside the
    // sanitizer suite). Linear is 4, and a layout that starts over on each page 16.
    constexpr int kRuns = 5;
    // The bound of 8 lies between the 4 of linear time and the 16 of quadratic time for a text
    // four times as long.
    EXPECT_LT(TimeRatio([&] { export_text(4 * kShorter, "longer"); }, [&] { export_text(kShorter, "shorter"); }, kRuns),
              8)
        << name;
  }
  // At fifteen letters a page, 80,000 letters need 5,333 pages. Counting the letters over all
  // pages shows that none is lost or repeated where a page ends.
  const std::vector<std::string> pages = PdfPages(host_.Path("longer"));
  EXPECT_GT(pages.size(), 5'000U);
  EXPECT_EQ(CountOccurrences(Join(pages, ""), "A"), 4 * kShorter);
}

TEST_F(Rendering, AnEditToAnIncludedFileShowsInTheNextOutput) {
  Use(R"(<include file="parte.rti"/>)", Field("A", "texto"));
  // The template itself stays the same, so a renderer that checked that file alone for changes
  // would print the old part again.
  for (const std::string_view text : {"antes", "e depois"}) {
    host_.Write("parte.rti", Concat("<parts><band><text>", text, "</text></band></parts>"));
    EXPECT_EQ(Trim(Pages().at(0)), text);
  }
}

TEST_F(Rendering, AFailedExportLeavesTheTargetAsItWas) {
  // The target holds text that is no PDF, so a write begun before the data was checked would show.
  host_.Write("saida.pdf", "anterior");
  settings_.ReportData = "[" + Dataset("Dados", {Field("A", "")}) + "]";
  EXPECT_EQ(Failure(), "Não há dados para imprimir.");
  EXPECT_EQ(host_.Read("saida.pdf"), "anterior");

  // Brings back a record with a value, or the next two failures would be about the missing data
  // and not the path.
  Use("<band><text>{A}</text></band>", Field("A", "texto"));
  settings_.ExportFile = host_.Path("ausente/saida.pdf");
  EXPECT_THAT(Failure(), HasSubstr("ausente/saida.pdf"));
  settings_.ExportFile = "";
  EXPECT_THAT(Failure(), HasSubstr("não definido"));
}

TEST_F(Rendering, HtmlEscapesValuesAndBothFormatsCarryAJpegLogo) {
  Pages();
  // Makes a JPEG out of the page just exported. With `-singlefile` the tool adds ".jpg" and no
  // page number, hence the name on the next line.
  RunProgram({"pdftoppm", "-jpeg", "-singlefile", "-r", "10", settings_.ExportFile, host_.Path("logo")});
  settings_.LogoFile = host_.Path("logo.jpg");
  // XML turns the title into "</title>", which would close the HTML element early unless it is
  // escaped again on output.
  Use(R"(<band><logo height="20"/><text>{A}</text></band>)", Field("A", "<script>&\""), R"(title="&lt;/title>")");

  Pages();
  EXPECT_THAT(RunProgram({"pdfimages", "-list", settings_.ExportFile}), HasSubstr(" image "));

  // The target keeps its name, so the HTML is read from saida.pdf. The JPEG logo appears there as
  // embedded PNG data.
  settings_.Format = ExportFormat::kHtml;
  renderer_->Export(settings_);
  EXPECT_THAT(host_.Read("saida.pdf"), AllOf(HasSubstr("&lt;script&gt;&amp;&quot;"), Not(HasSubstr("<script")),
                                             HasSubstr("<title>&lt;/title&gt;"), HasSubstr("data:image/png;base64,")));

  // The extension alone is not enough: the content is no image, and the error must name the file.
  settings_.LogoFile = host_.Write("logo.png", "não é imagem");
  EXPECT_THAT(Failure(), HasSubstr("logo.png"));
}

TEST_F(Rendering, PrintHandsAPdfAndItsOptionsToLp) {
  const StandInProgram lp("lp");
  // Printing sends a PDF even when the export format is HTML.
  settings_.Format = ExportFormat::kHtml;
  renderer_->Print(settings_);
  EXPECT_THAT(lp.Arguments(), ElementsAre("-n", "1", "-o", "sides=one-sided"));
  EXPECT_THAT(PdfPages(lp.InputFile()), ElementsAre(HasSubstr("texto")));

  // The semicolon would split a shell command; the name must reach lp as one argument. `-d`
  // appears with a name and `collate` with more than one copy, as neither is in the first list.
  settings_.PrinterName = "a;b";
  settings_.Copies = 3;
  settings_.Duplex = DuplexMode::kVertical;
  renderer_->Print(settings_);
  EXPECT_THAT(lp.Arguments(),
              ElementsAre("-n", "3", "-o", "sides=two-sided-long-edge", "-o", "collate=true", "-d", "a;b"));

  // What the program writes to its error output must be in the message of the failure.
  const StandInProgram failing("lp", "echo sem papel >&2; exit 1");
  EXPECT_THAT(Thrown([&] { renderer_->Print(settings_); }), HasSubstr("sem papel"));
}

TEST_F(Rendering, PreviewAndEditOpenTheirFileOnTheDesktop) {
  // Like a viewer that stays open: this one ends when its file goes.
  const StandInProgram viewer("xdg-open", R"(while [ -e "$1" ]; do sleep 0.1; done)");
  // Has to return while the viewer is still running; waiting for its end would hang here, as the
  // file is deleted further down.
  renderer_->Preview(settings_);
  const std::string preview = viewer.Arguments().at(0);
  EXPECT_THAT(PdfPages(preview), ElementsAre(HasSubstr("texto")));
  // Also lets the viewer's loop end.
  DeleteFile(preview);

  const StandInProgram failing("xdg-open", "echo sem editor >&2; exit 3");
  EXPECT_THAT(Thrown([&] { renderer_->Edit(settings_); }), HasSubstr("sem editor"));
  // Edit opens the template itself, not an exported file.
  EXPECT_THAT(failing.Arguments(), ElementsAre(settings_.TemplateFile));
}

}  // namespace
}  // namespace kmr::report
