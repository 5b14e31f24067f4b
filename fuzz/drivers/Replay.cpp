// Runs a target over the files named on the command line, or else over its seeds.

#include <cstdio>

#include "fuzz/Target.h"
#include "platform/runtime/Files.h"
#include "platform/sql/Database.h"

namespace {

// How many of the inputs the target took.
int Replay(int argc, char** argv) {
  const auto target = kmr::fuzz::MakeTarget();
  kmr::fuzz::Inputs inputs = argc > 1 ? kmr::fuzz::Inputs() : target->Seeds();
  for (int i = 1; i < argc; ++i) inputs.push_back(kmr::platform::ReadFile(argv[i]));

  int taken = 0;
  for (const std::string& input : inputs) taken += target->Run(input) ? 1 : 0;
  std::printf("%zu inputs replayed, %d taken\n", inputs.size(), taken);
  return taken;
}

}  // namespace

int main(int argc, char** argv) {
  const int taken = Replay(argc, argv);
  kmr::platform::ShutDownDatabaseEngine();
  // A target that refuses all its seeds is set up wrongly, and would fuzz nothing.
  return argc > 1 || taken > 0 ? 0 : 1;
}
