#pragma once

// Private to this folder: libarchive and the many compression libraries that it needs are loaded only by a program
// that opens a ZIP or RAR archive. What calls libarchive is the library kArchiveBackendFile, whose function
// kArchiveBackendEntry gives this.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archive/ArchiveReader.h"

namespace kmr::platform {

struct ArchiveBackend {
  std::unique_ptr<ArchiveReader::Engine> (*open)(ArchiveKind kind, const std::vector<std::string>& volumes,
                                                 std::function<std::string()> password);  // as ArchiveReader's
  int (*library_version)();
  // Hands the content of the first file of a ZIP archive to `consume`, piece by piece. Throws as UnzipFirstFile.
  void (*read_first_zip_file)(std::string_view bytes, const std::function<void(std::string_view)>& consume);
};

inline constexpr char kArchiveBackendFile[] = "kmrArchiveLib.so";
inline constexpr char kArchiveBackendEntry[] = "kmrArchiveBackend";

// Loads it on first use. Throws EInOutError.
const ArchiveBackend& LoadArchiveBackend();

}  // namespace kmr::platform
