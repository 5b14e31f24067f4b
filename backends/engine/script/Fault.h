#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/Exception.h"

namespace kmr::engine {

// The cause of a script error, thrown where the position is not known.
KMR_EXCEPTION(Fault, platform::Exception);

struct Position {
  std::string_view file;  // empty for the script itself: one compiled script serves under many names
  int line = 1;
};

// A fault with its position.
class ScriptError : public platform::Exception {
 public:
  ScriptError(Position position, std::string_view cause) : Exception(cause), File(position.file), Line(position.line) {}

  std::string File;
  int Line;
};

}  // namespace kmr::engine
