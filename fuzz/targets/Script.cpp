// The rules language: a script is refused or runs within its limits, and cannot forge the markers of the answer.

#include "fuzz/Target.h"
#include "platform/runtime/Text.h"
#include "tests/support/EngineData.h"
#include "tests/support/Notes.h"

namespace kmr::fuzz {
namespace {

using platform::CountOccurrences;

class ScriptTarget : public Target {
 public:
  Inputs Seeds() const override { return ReadSeeds({"fuzz/seeds/script", "data/host/Scripts/ExecutaRegras.txt"}); }

  bool Run(std::string_view input) override {
    return Accepts(input, [&] {
      const std::string answer = installed_.engine->ExecutarCompilado(input, note_, settings_);
      Require(CountOccurrences(answer, "&kmrDlmt;") == 1 && CountOccurrences(answer, "&kmrHandleDlmt;") == 1,
              "one note gets one piece", answer);
    });
  }

 private:
  test::InstalledEngine installed_;
  const std::string settings_ = installed_.Settings() + "ValidarAssinatura=false";
  const std::string note_ = test::SignedNote({.items = 2});
};

}  // namespace

std::unique_ptr<Target> MakeTarget() { return std::make_unique<ScriptTarget>(); }

}  // namespace kmr::fuzz
