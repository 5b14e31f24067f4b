#pragma once

#include <string>
#include <unordered_map>

#include "platform/xml/Schema.h"

namespace kmr::engine {

// Words the violations of one document in Portuguese, as "NFe/infNFe/det[2]/prod/NCM: what is wrong".
class SchemaMessages {
 public:
  std::string Describe(const platform::SchemaViolation& violation);

 private:
  std::string PathOf(platform::XmlNode element);

  // The last step of each element's path, made for all siblings at once so that many violations cost no more each.
  std::unordered_map<const void*, std::string> steps_;
};

}  // namespace kmr::engine
