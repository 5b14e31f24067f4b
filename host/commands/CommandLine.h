#pragma once

// The command line of each program, read with the library's parser but answered in our words: the help, and the faults
// of the arguments, which it would name in English.

#include <optional>

namespace CLI {
class App;
}

namespace kmr::host {

// Gives the program, and the subcommands added after this, our labels, our groups and "-h, --help". Call it first.
void UseOurWords(CLI::App& program);

// Reads the arguments. Nothing when the program goes on; else the exit code that it ends with, once the help is on the
// standard output (0, or 2 when the output does not take it) or a fault of the arguments on the standard error (2).
// Nothing has been opened or run by then.
std::optional<int> ParseArguments(CLI::App& program, int argc, char** argv);

}  // namespace kmr::host
