#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "platform/runtime/Text.h"
#include "tests/support/EngineData.h"
#include "tests/support/Notes.h"
#include "tests/support/Thrown.h"

namespace kmr::test {

inline constexpr std::string_view kValidPiece = "XML Válido&kmrHandleDlmt;&kmrDlmt;";

class EngineFixture : public testing::Test, protected InstalledEngine {
 protected:
  // The lines of the first piece.
  static std::vector<std::string> Lines(std::string_view answer) {
    const auto lines = platform::Split(answer.substr(0, answer.find("&kmrHandleDlmt;")), platform::kCrLf);
    return {lines.begin(), lines.end()};
  }

  // The answer of `script`, run from the file "regra.txt".
  std::string Execute(std::string_view script, std::string_view input) const {
    host.Write("Scripts/regra.txt", script);
    return engine->Executar("LoadXML", "regra", input, Settings());
  }
  std::string Execute(std::string_view script) const { return Execute(script, note); }

  std::string FailureOf(std::string_view script) const {
    return Thrown<engine::EngineError>([&] { Execute(script); });
  }

  const std::string note = SignedNote({.items = 3});
};

}  // namespace kmr::test
