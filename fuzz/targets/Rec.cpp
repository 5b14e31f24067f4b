// REC: a text is refused or gives well-formed XML.

#include "fuzz/Conversion.h"

namespace kmr::fuzz {
namespace {

class RecTarget : public ConversionTarget {
 public:
  Inputs Seeds() const override { return ReadSeeds({"fuzz/seeds/rec", "examples/nota.rec"}); }

  bool Run(std::string_view input) override { return ConvertText(input, nfe::TLayoutConvKind::lkTXTRec); }
};

}  // namespace

std::unique_ptr<Target> MakeTarget() { return std::make_unique<RecTarget>(); }

}  // namespace kmr::fuzz
