#include "tests/support/StandInProgram.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/runtime/System.h"
#include "platform/runtime/Text.h"

namespace kmr::test {

using namespace platform;

StandInProgram::StandInProgram(std::string_view name, std::string_view ending)
    : previous_path_(EnvironmentVariable("PATH")) {
  const std::string script = folder_.Path(name);
  WriteFile(script,
            Concat("#!/bin/sh\ncat >\"${0%/*}/input\"\nprintf '%s\\n' \"$@\" >\"${0%/*}/arguments\"\n", ending));
  chmod(script.c_str(), S_IRWXU);
  setenv("PATH", Concat(folder_.Path(), ":", previous_path_).c_str(), 1);
}

StandInProgram::~StandInProgram() { setenv("PATH", previous_path_.c_str(), 1); }

std::vector<std::string> StandInProgram::Arguments() const {
  const std::string recorded = ReadFile(folder_.Path("arguments"));
  const std::vector<std::string_view> lines = SplitLines(recorded);
  return {lines.begin(), lines.end()};
}

}  // namespace kmr::test
