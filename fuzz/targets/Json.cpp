// The JSON readers: both take all strict JSON, and what the lenient one takes is written back as strict JSON.

#include "platform/runtime/Json.h"

#include "fuzz/Target.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::fuzz {
namespace {

using namespace platform;

// The other reader refuses a number too large for a double, and ours a deep nesting.
bool IsWithinBothLimits(std::string_view text) {
  static const Regex kHugeNumber(R"(\d[eE]\+?\d{3}|\d{200})");
  return CountOccurrences(text, "[") + CountOccurrences(text, "{") < 64 && !kHugeNumber.IsMatch(text);
}

class JsonTarget : public Target {
 public:
  Inputs Seeds() const override { return ReadSeeds({"fuzz/seeds/json"}); }

  bool Run(std::string_view input) override {
    std::string strict, lenient;
    Accepts(input, [&] { strict = Json::Parse(input).Dump(); });
    if (Accepts(input, [&] { lenient = Json::ParseLenient(input).Dump(); }))
      Require(Json::Parse(lenient).Dump() == lenient, "what is written reads back the same", lenient);
    Require(strict.empty() || strict == lenient, "both readers see the same", strict);

    if (IsValidUtf8(input) && IsWithinBothLimits(input)) {
      Require(!IsStrictJson(input) || !strict.empty(), "strict JSON is read");
      Require(lenient.empty() || IsStrictJson(lenient), "what is written is strict JSON", lenient);
    }
    return !lenient.empty();
  }
};

}  // namespace

std::unique_ptr<Target> MakeTarget() { return std::make_unique<JsonTarget>(); }

}  // namespace kmr::fuzz
