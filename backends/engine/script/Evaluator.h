#pragma once

#include <string>
#include <vector>

#include "backends/engine/script/Builtins.h"
#include "backends/engine/script/Program.h"

namespace kmr::engine {

// Runs a program over one note and returns what it added to `_Rejeicoes`. Throws ScriptError.
std::vector<std::string> RunScript(const Program& program, platform::XmlNode inf_nfe, const Surroundings& surroundings);

}  // namespace kmr::engine
