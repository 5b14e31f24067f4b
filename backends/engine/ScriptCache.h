#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "backends/engine/script/Program.h"

namespace kmr::engine {

struct CompiledScript {
  struct Include {
    std::string name;  // as the directive spells it
    std::string path;
    std::shared_ptr<const std::string> text;
  };

  std::deque<Include> includes;  // in the order of their directives
  std::unique_ptr<const Program> program;
};

// The script compiled, with its includes read from `folder` and from its sibling "Esquemas". It is cached by content,
// since generated scripts have a new name every time, and compiled again when an include changes. Throws ScriptError.
std::shared_ptr<const CompiledScript> LoadScript(std::string_view text, std::string_view folder);

}  // namespace kmr::engine
