#include "tests/support/Judges.h"

#include "platform/runtime/Paths.h"
#include "platform/runtime/Process.h"
#include "platform/xml/Xml.h"

namespace kmr::test {

using namespace platform;

namespace {

testing::AssertionResult Accepts(std::vector<std::string> command, std::string_view xml) {
  command.emplace_back("-");
  const ProgramResult result = CaptureProgram(command, {.input = std::string(xml)});
  if (result.exit_code == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << command.front() << " says: " << result.errors;
}

}  // namespace

testing::AssertionResult XmlsecVerifies(std::string_view xml) {
  const std::optional<XmlDocument> document = XmlDocument::TryParse(xml);
  const std::size_t signatures = document ? document->Node().Descendants("Signature").size() : 0;
  if (signatures == 0) return testing::AssertionFailure() << "not a signed document: " << xml.substr(0, 200);
  for (std::size_t position = 1; position <= signatures; ++position) {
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

}  // namespace kmr::test
