#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/xml/Xml.h"

struct _xmlSchema;

namespace kmr::platform {

KMR_EXCEPTION(SchemaError, EXmlError);

inline constexpr std::string_view kLibraryLog = "libxml2.log";

struct SchemaViolation {
  XmlNode element;       // where it was found; may be null
  std::string message;   // libxml2's, in English, on one line
  std::size_t more = 0;  // the violations of the same kind after this one, left out
};

// Of each kind of violation (the library's code for it), a document's first ones are kept, and the last of them counts
// the rest: a document of any size then costs a constant number of messages, and its answer a constant size.
inline constexpr std::size_t kMostViolationsOfOneKind = 100;
inline constexpr std::size_t kEveryViolation = SIZE_MAX;

// How a list of violations tells that `more` of the kind of the one before were left out: "… e mais 5 do mesmo tipo".
std::string MoreOfTheKind(std::size_t more);

// A compiled XSD. Any number of threads may validate with it at once.
class Schema {
 public:
  // For each pattern as the library compiled it, the pattern as the schema writes it.
  using PatternsAsWritten = std::map<std::string, std::string, std::less<>>;

  // Takes ownership.
  explicit Schema(_xmlSchema* schema, PatternsAsWritten patterns = {})
      : schema_(schema), patterns_(std::move(patterns)) {}
  ~Schema();
  Schema(const Schema&) = delete;
  Schema& operator=(const Schema&) = delete;

  // What is wrong with the document, in document order; nothing when it is valid. A pattern is named as the schema
  // writes it. What the library says of its own faults tells nothing of the document: it goes to kLibraryLog under
  // the host program's "Log/" folder. Such a fault stops the check, and one that stops it before any violation was
  // found is itself the one violation, that the document could not be validated. Of each kind, `most` are kept.
  std::vector<SchemaViolation> Validate(const XmlDocument& document, std::size_t most = kMostViolationsOfOneKind) const;
  // As the document whose root it is, wherever the element stands.
  std::vector<SchemaViolation> Validate(XmlNode element, std::size_t most = kMostViolationsOfOneKind) const;

 private:
  template <class Run>
  std::vector<SchemaViolation> Violations(std::size_t most, const Run& run) const;
  void NameThePatternAsWritten(std::string& message) const;

  _xmlSchema* schema_;
  const PatternsAsWritten patterns_;
};

// The compiled schema at `path`, shared by all threads and compiled again when the file, or one that it includes,
// changes. Each file is read as SchemaText.h says, with the counted repetitions of its patterns written out. Throws
// SchemaError, naming the file, when it cannot be read or compiled.
// A compilation that CompileSchemaAhead started for the path is waited for, not done again.
std::shared_ptr<const Schema> LoadSchema(std::string_view path);

// Starts compiling the schema at `path` on a thread of its own, unless it is compiled already, so that the caller
// goes on meanwhile. What fails there is left for LoadSchema to report.
void CompileSchemaAhead(std::string_view path);

}  // namespace kmr::platform
