// Converting text lots to XML and XML back to datasets.

#include "bench/Floor.h"
#include "bench/Ratio.h"
#include "nfe/src/model/converters/kmrNFeConverter.h"
#include "nfe/src/model/engine/kmrNFeDataSets.h"
#include "platform/xml/Xml.h"
#include "tests/support/Folders.h"

namespace kmr::bench {
namespace {

using namespace platform;
using nfe::TLayoutConvKind;

constexpr auto kPackage = nfe::TVersaoEsquema::pl_010c;
constexpr int kNotesInLot = 50;

// NoteOf cuts an example into head, items and tail by these markers: `item_start` opens an item,
// and `after_items` must first occur after the last item has begun, or the cut goes wrong.
struct Layout {
  TLayoutConvKind kind;
  std::string_view example;
  std::string_view item_start;
  std::string_view after_items;
};

constexpr Layout kTx2{TLayoutConvKind::lkTXTDataSet, "examples/nota.tx2", "INCLUIRITEM", "vBC_W03"};
// The line break in each marker keeps it from matching within a line, and goes along with each
// copied item, so that the copies stay on lines of their own.
constexpr Layout kRec{TLayoutConvKind::lkTXTRec, "examples/nota.rec", "\nH|", "\nW|"};

std::string Repeated(std::string_view text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

std::string Lot(const Layout& layout) { return Repeated(ReadFile(test::SourcePath(layout.example)), kNotesInLot); }

// The example with copies of its last item in place of its own.
std::string NoteOf(const Layout& layout, int items) {
  const std::string note = ReadFile(test::SourcePath(layout.example));
  // For 990 items: the text before the first item, 990 copies of the last one, then the rest from
  // `after_items`. The copies are identical, down to any number written in them. When a marker is
  // missing, `substr` throws std::out_of_range.
  const std::size_t last = note.rfind(layout.item_start);
  const std::size_t end = note.find(layout.after_items);
  return note.substr(0, note.find(layout.item_start)) + Repeated(note.substr(last, end - last), items) +
         note.substr(end);
}

nfe::TkmrNFeConverter Converter() {
  nfe::TkmrNFeConverter converter;
  converter.SetDiretorioTemplates(test::StagePath("Templates/vm60"));
  return converter;
}

std::string ToXml(const Layout& layout, std::string_view text) {
  return Converter().ConvertToXml(text, "", layout.kind, kPackage, false);
}

Workload ConvertLot(const Layout& layout) {
  // `layout` is held by reference and read when the workload runs, after this function has
  // returned, so it must be a lasting constant such as kTx2, not a temporary.
  const auto run = [&layout](benchmark::State& state) {
    const std::string lot = Lot(layout);
    for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(ToXml(layout, lot));
  };
  // One iteration converts 50 notes and counts as 50 units, which makes the figure a cost per
  // note.
  return {run, kNotesInLot};
}

Workload ConvertItems(const Layout& layout, int items) {
  const auto run = [&layout, items](benchmark::State& state) {
    const std::string note = NoteOf(layout, items);
    for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(ToXml(layout, note));
  };
  return {run, static_cast<double>(items)};
}

void ParseAndCheckResult(benchmark::State& state) {
  const std::string note = ToXml(kTx2, test::SourcePath(kTx2.example));
  ParseAndCheckUnsigned(state, Concat("<NFe xmlns='", kNFeNamespace, "'>", note, "</NFe>"));
}

const Ratio kTx2Lot{{.name = "convert-tx2-lot/parse-and-xsd",
                     .subject = ConvertLot(kTx2),
                     .baseline = {ParseAndCheckResult},
                     .target = 3}};
const Ratio kRecLot{{.name = "convert-rec-lot/parse-and-xsd",
                     .subject = ConvertLot(kRec),
                     .baseline = {ParseAndCheckResult},
                     .target = 3}};
// Linear growth gives about 1 or less, since the fixed part of a note is spread over more items; a
// quadratic step would push the ratio towards 10.
const Ratio kTx2Items{{.name = "convert-tx2-item-of-990/of-99",
                       .subject = ConvertItems(kTx2, 990),
                       .baseline = ConvertItems(kTx2, 99),
                       .target = 1.3}};
const Ratio kRecItems{{.name = "convert-rec-item-of-990/of-99",
                       .subject = ConvertItems(kRec, 990),
                       .baseline = ConvertItems(kRec, 99),
                       .target = 1.3}};

}  // namespace
}  // namespace kmr::bench
