/*
 * Tells a refused input from a finding. Accepts turns an Exception into false once its message has
 * passed RequireOwnWords, and lets other types escape. The Require functions print and abort
 * instead of throwing, so an enclosing Accepts cannot take a broken promise for a refusal.
 */
#include "fuzz/Target.h"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"
#include "tests/support/Folders.h"

namespace kmr::fuzz {

using namespace platform;
using test::WalkFiles;

Inputs ReadSeeds(std::initializer_list<std::string_view> paths) {
  Inputs seeds;
  for (const std::string_view name : paths) {
    const std::string path = test::SourcePath(name);
    for (const std::string& file : DirectoryExists(path) ? WalkFiles(path) : std::vector{path})
      seeds.push_back(ReadFile(file));
  }
  return seeds;
}

void Require(bool holds, std::string_view promise, std::string_view evidence) {
  if (holds) return;
  const std::string report = Concat("Broken promise: ", promise, "\n", evidence, "\n");
  // Written by length, so evidence with a NUL byte is printed whole.
  std::fwrite(report.data(), 1, report.size(), stderr);
  std::abort();
}

void RequireOwnWords(std::string_view message, std::string_view input) {
  static const Regex kLibraryWords(R"(std::|basic_string|vector::|map::at|bad[_ ](alloc|optional|variant|function))");
  // A message may quote the input, so library words in it pass when the input has some as well.
  Require(!kLibraryWords.IsMatch(message) || kLibraryWords.IsMatch(input), "a failure is told in our words", message);
}

bool Accepts(std::string_view input, const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (const Exception& refusal) {
    RequireOwnWords(refusal.Message(), input);
    return false;
  }
}

void RequireWellFormed(std::string_view xml) {
  try {
    // The wrapper gives the single root that XML demands, so several elements in a row, or none,
    // still parse.
    XmlDocument::Parse(Concat("<all>", xml, "</all>"));
  } catch (const EXmlParseError& error) {
    Require(false, "the XML is well formed", Concat(error.Message(), "\n", xml));
  }
}

bool IsStrictJson(std::string_view text) {
  // That reader stops at a NUL and skips a byte-order mark.
  return text.find('\0') == kNotFound && !text.starts_with('\xEF') && nlohmann::json::accept(text);
}

}  // namespace kmr::fuzz
