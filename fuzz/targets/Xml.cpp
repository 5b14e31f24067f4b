// The reader of NF-e XML into datasets: a note is refused, or what is written back from them is well formed.

#include "fuzz/Conversion.h"
#include "nfe/src/model/engine/kmrNFeDataSets.h"
#include "tests/support/Notes.h"

namespace kmr::fuzz {
namespace {

class XmlTarget : public ConversionTarget {
 public:
  Inputs Seeds() const override {
    Inputs seeds = ReadSeeds({"examples/nota.xml"});
    seeds.push_back(test::UnsignedNote({.layout = "3.10"}));
    return seeds;
  }

  bool Run(std::string_view input) override {
    const Layout layout = LayoutOf(input);
    return Accepts(input, [&] {
      const auto data_sets =
          ConverterFor(layout).ConvertXmlToDataSet(input, layout.version, layout.package, /*exportacao=*/false);
      RequireWellFormed(data_sets->TextoDoLote());
    });
  }
};

}  // namespace

std::unique_ptr<Target> MakeTarget() { return std::make_unique<XmlTarget>(); }

}  // namespace kmr::fuzz
