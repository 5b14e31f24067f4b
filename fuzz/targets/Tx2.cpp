// TX2, and the JSON that becomes TX2: a text is refused or gives well-formed XML.

#include "fuzz/Conversion.h"

namespace kmr::fuzz {
namespace {

class Tx2Target : public ConversionTarget {
 public:
  Inputs Seeds() const override { return ReadSeeds({"fuzz/seeds/tx2", "examples/nota.tx2", "examples/nota.json"}); }

  bool Run(std::string_view input) override {
    return ConvertText(input,
                       input.starts_with('{') ? nfe::TLayoutConvKind::lkTXTJson : nfe::TLayoutConvKind::lkTXTDataSet);
  }
};

}  // namespace

std::unique_ptr<Target> MakeTarget() { return std::make_unique<Tx2Target>(); }

}  // namespace kmr::fuzz
