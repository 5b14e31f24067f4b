#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Files.h"

namespace kmr::test {

// While it lives, the program `name` is a script that records its call and then runs the shell commands of `ending`.
class StandInProgram {
 public:
  explicit StandInProgram(std::string_view name, std::string_view ending = {});
  ~StandInProgram();

  bool WasCalled() const { return platform::FileExists(folder_.Path("arguments")); }

  // Of the last call.
  std::vector<std::string> Arguments() const;
  std::string InputFile() const { return folder_.Path("input"); }

 private:
  platform::TemporaryFolder folder_;
  std::string previous_path_;
};

}  // namespace kmr::test
