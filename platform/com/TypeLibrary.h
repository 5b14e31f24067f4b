#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/Members.h"

namespace kmr::platform::com {

struct TypeName {
  std::string_view name;
  GUID id;
  std::string_view help;
};

struct Enumeration {
  std::string_view name;
  std::vector<std::pair<std::string_view, int>> members;
};

// A library of one creatable class, with its dual interface and its events.
struct TypeLibrary {
  // "Library.Class"
  std::string ProgId() const;

  // The whole library as JSON. The default of each property is what it reads on `fresh_target`.
  std::string Describe(void* fresh_target) const;

  TypeName library;
  std::string_view version;
  TypeName coclass;
  TypeName dual;
  std::vector<Member> members;
  TypeName source;
  std::vector<Member> events;  // only their identifiers and names count
  std::vector<Enumeration> enumerations;
};

}  // namespace kmr::platform::com
