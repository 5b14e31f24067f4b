// Hands a target to libFuzzer. When the last argument is a folder, that is the corpus, and the seeds are added to it.

#include <cstdint>

#include "fuzz/Target.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"

namespace {

// Never destroyed: libFuzzer leaves through exit(), when the statics that a target's destructor needs are gone.
kmr::fuzz::Target* target = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  using namespace kmr::platform;
  target = kmr::fuzz::MakeTarget().release();
  if (const char* corpus = (*argv)[*argc - 1]; DirectoryExists(corpus)) {
    int number = 0;
    for (const std::string& seed : target->Seeds()) WriteFile(JoinPath(corpus, Format("seed-%d", ++number)), seed);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  target->Run({reinterpret_cast<const char*>(data), size});
  return 0;
}
