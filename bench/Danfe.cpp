#include "bench/Ratio.h"
#include "nfe/src/danfe/kmrNFeDanfe.h"
#include "platform/runtime/Text.h"
#include "tests/support/Folders.h"
#include "tests/support/Notes.h"

namespace kmr::bench {
namespace {

// From the XML to the PDF on disk, per item.
Workload ExportDanfe(int items) {
  const auto run = [items](benchmark::State& state) {
    const test::HostFolder host;
    nfe::TkmrNFeDanfe danfe;
    danfe.SetParams(platform::Concat("VersaoManual=6.0\nValidarRegrasNegocio=False\nSalvarComo=", host.Path("nota.pdf"),
                                     "\nModeloRetrato=", test::StagePath("Templates/vm60/Danfe/retrato.rtm")));
    danfe.SetXML(test::UnsignedNote({.items = items}));
    danfe.Exportar();  // loads the fonts and the template
    for ([[maybe_unused]] auto _ : state) danfe.Exportar();
  };
  return {run, static_cast<double>(items)};
}

const Ratio kDanfeItems{
    {.name = "danfe-item-of-990/of-99", .subject = ExportDanfe(990), .baseline = ExportDanfe(99), .target = 1.3}};

}  // namespace
}  // namespace kmr::bench
