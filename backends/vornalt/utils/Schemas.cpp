/*
 * Validates XML against an XSD that the caller names or that the document itself points to. Both
 * methods give Validate a callback that returns error messages; Validate parses the text, runs the
 * callback, and on failure fills validator_errors_ and throws. A successful run doesn't touch that
 * field, so it still holds the text of an earlier failure.
 */
#include "backends/vornalt/kmrVornaltUtils.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Schema.h"

namespace kmr::vornalt {

using namespace platform;

namespace {

// Runs `find_errors` on the parsed text. When it finds any, or fails, keeps them in `errors` and throws.
template <class FindErrors>
void Validate(std::string_view xml, std::string& errors, const FindErrors& find_errors) {
  std::vector<std::string> found;
  try {
    found = find_errors(XmlDocument::Parse(xml));
  } catch (const Exception& error) {
    // Covers ill-formed XML as well as an exception from the callback, such as a missing
    // schemaLocation. The bare rethrow keeps the exception's own type.
    errors = error.Message();
    throw;
  }
  if (found.empty()) return;
  errors = Join(found, kCrLf);
  throw EVornaltError(Fmt("O XML não é válido pelo esquema: %s", errors));
}

std::vector<std::string> Violations(const XmlDocument& document, std::string_view xsd_file_name) {
  std::vector<std::string> messages;
  for (SchemaViolation& violation : LoadSchema(xsd_file_name)->Validate(document)) {
    messages.push_back(std::move(violation.message));
    if (violation.more > 0) messages.push_back(MoreOfTheKind(violation.more));
  }
  return messages;
}

// The attribute pairs namespaces with locations. Of a location only the file's name is taken, since the document comes
// from outside.
std::string NamedSchemaFile(const XmlDocument& document) {
  const XmlNode hint = document.Node().SelectFirst("//@*[local-name()='schemaLocation']");
  // Keep this string in a variable: the words below are views into it.
  const std::string pairs = hint.Text();
  std::vector<std::string_view> words = Split(pairs, " ");
  // Two blanks in a row yield an empty word, which would shift the pairs that follow.
  std::erase(words, "");
  if (words.empty()) throw EVornaltError("O XML não indica o seu esquema em schemaLocation.");
  // Words at even positions are namespaces, and the next word is the location. For "urn:a a.xsd
  // urn:b b.xsd" and a root in urn:b this returns b.xsd. The bound leaves out a last word without
  // a partner.
  for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
    if (words[i] == document.Root().NamespaceUri()) return ExtractFileName(words[i + 1]);
  }
  // With no pair for the root's namespace, the last word serves, so a root in urn:c also gets
  // b.xsd in that example.
  return ExtractFileName(words.back());
}

}  // namespace

void TkmrVornaltUtils::ValidateSchema(std::string_view xml, std::string_view uri, std::string_view xsd_file_name) {
  Validate(xml, validator_errors_, [&](const XmlDocument& document) {
    std::vector<std::string> errors = Violations(document, xsd_file_name);
    // The namespace is compared only once the schema has found nothing, so its message doesn't mix
    // with violations.
    if (errors.empty() && !uri.empty() && document.Root().NamespaceUri() != uri) {
      errors.push_back(Format("O elemento %s não pertence ao namespace %s.", document.Root().LocalName(), uri));
    }
    return errors;
  });
}

void TkmrVornaltUtils::ValidateSchemaByDirectory(std::string_view xml, std::string_view folder) {
  Validate(xml, validator_errors_, [&](const XmlDocument& document) {
    return Violations(document, JoinPath(ExpandPath(folder), NamedSchemaFile(document)));
  });
}

}  // namespace kmr::vornalt
