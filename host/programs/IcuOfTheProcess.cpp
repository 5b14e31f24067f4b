// Linked into each program that opens the rules database, and into no library.
//
// The embedded database engine finds ICU by trying some 235 versions of its library's name, each through dlopen, at
// every attach, and a name that is missing makes the dynamic loader search all of the system's library folders: some
// 2,200 failed opens, a fifth of a short command's time. None of its settings names the version. The process already
// holds the ICU that libxml2 was linked with, the one the engine settles on, so this dlopen answers a name of any
// other version of ICU as missing without searching, and hands every other call to the C library's.

#include <dlfcn.h>
#include <link.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kIcuLibrary = "libicuuc.so.";

// How the names of the process's ICU libraries end, such as ".so.72"; empty when it holds none.
std::string LoadedIcuVersion() {
  std::string version;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t /*size*/, void* found) {
        const std::string_view path = info->dlpi_name;
        const std::size_t at = path.rfind(kIcuLibrary);
        if (at == std::string_view::npos || (at != 0 && path[at - 1] != '/')) return 0;
        *static_cast<std::string*>(found) = path.substr(at + kIcuLibrary.size() - 4);
        return 1;
      },
      &version);
  return version;
}

bool IsOtherIcu(std::string_view file) {
  static const std::string version = LoadedIcuVersion();
  const std::string_view name = file.substr(file.rfind('/') + 1);
  return !version.empty() && name.starts_with("libicu") && name.find(".so.") != std::string_view::npos &&
         !name.ends_with(version);
}

}  // namespace

extern "C" void* dlopen(const char* file, int mode) {
  using Open = void* (*)(const char*, int);
  static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
  // A path under a file can never be opened, so the C library fails at once and sets dlerror as for any missing
  // library.
  if (file != nullptr && IsOtherIcu(file)) return next(("/dev/null/" + std::string(file)).c_str(), mode);
  // The C library takes the caller from the return address, to search the caller's run path. The optimiser makes
  // this call a jump, which keeps the caller; even where it does not, these programs open their libraries by path.
  return next(file, mode);
}
