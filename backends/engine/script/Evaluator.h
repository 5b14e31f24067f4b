#pragma once

#include <string>
#include <vector>

#include "backends/engine/script/Builtins.h"
#include "backends/engine/script/Program.h"

namespace kmr::engine {

// A rule that could not run on a note, and why.
struct RuleFailure {
  const Rule* rule;
  int line;  // within the rule's own text, from 1; that of the rule's statement when the fault lies in a routine
  std::string cause;
};

struct ScriptOutcome {
  std::vector<std::string> rejections;  // what the script added to `_Rejeicoes`
  std::vector<RuleFailure> failed_rules;
};

// Runs a program over one note. A rule that fails, by a fault or a limit, is undone as far as `_Rejeicoes` goes, does
// not run again on the note, and the script goes on after it with the steps and the memory that it had then; an Exit
// ends that rule alone. Each rule may take the steps of the note and the memory that the note has left. Every rule
// starts from the `_data` and `_versaoManual` that the note had before the first rule, and what it adds to `_Rejeicoes`
// is closed with its handle. Throws ScriptError for a fault outside the rules.
ScriptOutcome RunScript(const Program& program, platform::XmlNode inf_nfe, const Surroundings& surroundings);

}  // namespace kmr::engine
