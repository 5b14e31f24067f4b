#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/Xml.h"

struct _xmlSchema;

namespace kmr::platform {

KMR_EXCEPTION(SchemaError, EXmlError);

struct SchemaViolation {
  XmlNode element;      // where it was found; may be null
  std::string message;  // libxml2's, in English, on one line
};

// A compiled XSD. Any number of threads may validate with it at once.
class Schema {
 public:
  // Takes ownership.
  explicit Schema(_xmlSchema* schema) : schema_(schema) {}
  ~Schema();
  Schema(const Schema&) = delete;
  Schema& operator=(const Schema&) = delete;

  // What is wrong with the document, in document order; nothing when it is valid.
  std::vector<SchemaViolation> Validate(const XmlDocument& document) const;
  // As the document whose root it is, wherever the element stands.
  std::vector<SchemaViolation> Validate(XmlNode element) const;

 private:
  template <class Run>
  std::vector<SchemaViolation> Violations(const Run& run) const;

  _xmlSchema* schema_;
};

// The compiled schema at `path`, shared by all threads and compiled again when the file, or one that it includes,
// changes. Throws SchemaError, naming the file, when it cannot be read or compiled.
std::shared_ptr<const Schema> LoadSchema(std::string_view path);

}  // namespace kmr::platform
