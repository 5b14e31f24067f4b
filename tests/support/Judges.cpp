/*
 * Turns the verdicts of xmlsec1 and xmllint into googletest results, and checks messages for
 * English words. Accepts runs a command with the document on its standard input and takes exit
 * code 0 as approval; otherwise the program's error text becomes the failure message.
 */
#include "tests/support/Judges.h"

#include <algorithm>
#include <utility>

#include "platform/runtime/Paths.h"
#include "platform/runtime/Process.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace kmr::test {

using namespace platform;

namespace {

testing::AssertionResult Accepts(std::vector<std::string> command, std::string_view xml) {
  // Both programs take "-" as the name of standard input.
  command.emplace_back("-");
  const ProgramResult result = CaptureProgram(command, {.input = std::string(xml)});
  if (result.exit_code == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << command.front() << " says: " << result.errors;
}

}  // namespace

testing::AssertionResult XmlsecVerifies(std::string_view xml) {
  const std::optional<XmlDocument> document = XmlDocument::TryParse(xml);
  const std::size_t signatures = document ? document->Node().Descendants("Signature").size() : 0;
  // Without this check the loop below would not run at all, and an unsigned document would pass.
  if (signatures == 0) return testing::AssertionFailure() << "not a signed document: " << xml.substr(0, 200);
  for (std::size_t position = 1; position <= signatures; ++position) {
    // XPath counts from 1, and the outer parentheses make the index span the whole document
    // instead of restarting under each parent. The id-attr options declare Id as an identifier,
    // without which a signature's reference to its element would not resolve. With --insecure the
    // certificate's issuer is not checked.
    auto verdict =
        Accepts({"xmlsec1", "--verify", "--insecure", "--id-attr:Id", "infNFe", "--id-attr:Id", "infEvento",
                 "--id-attr:Id", "infInut", "--node-xpath", Format("(//*[local-name()='Signature'])[%d]", position)},
                xml);
    if (!verdict) return verdict << "(signature " << position << ")";
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult XmllintFindsWellFormed(std::string_view xml) {
  return Accepts({"xmllint", "--noout", "--nonet"}, xml);
}

testing::AssertionResult XmllintValidates(std::string_view xml, std::string_view xsd_path) {
  return Accepts({"xmllint", "--noout", "--nonet", "--schema", ResolvePath(xsd_path)}, xml);
}

testing::AssertionResult InOurWords(std::string_view message) {
  // "couldn" is what remains of "couldn't", since the apostrophe ends a word.
  static constexpr std::string_view kEnglish[] = {
      "and",    "attribute", "cannot", "connect", "could", "couldn",    "data",    "defined", "end",     "ending",
      "entity", "expected",  "failed", "file",    "found", "from",      "in",      "line",    "map",     "mismatch",
      "not",    "object",    "of",     "opening", "port",  "premature", "reached", "root",    "segment", "server",
      "shared", "such",      "tag",    "the",     "timed", "timeout",   "to",      "value",   "was",     "with"};
  std::string word;
  // The added space closes the last word. Any byte outside a to z separates, so "Comércio" is read
  // as "com" and "rcio".
  for (const char c : LowerCase(message) + " ") {
    if (c >= 'a' && c <= 'z') {
      word += c;
    } else if (const std::string said = std::exchange(word, "");
               std::ranges::find(kEnglish, said) != std::end(kEnglish)) {
      return testing::AssertionFailure() << "\"" << said << "\" in: " << message;
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace kmr::test
