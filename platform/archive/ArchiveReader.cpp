/*
 * Routes the reader's constructor and version query through one table of functions, taken from a
 * library that is loaded at the first call of either.
 */
#include "platform/archive/ArchiveReader.h"

#include "platform/archive/Backend.h"
#include "platform/runtime/System.h"

namespace kmr::platform {

const ArchiveBackend& LoadArchiveBackend() {
  // A local static is initialised once, even when threads race here; after a throw it stays unset,
  // and the next call tries again.
  static const ArchiveBackend& backend =
      *CompanionFunction<const ArchiveBackend*()>(kArchiveBackendFile, kArchiveBackendEntry)();
  return backend;
}

ArchiveReader::ArchiveReader(ArchiveKind kind, const std::vector<std::string>& volumes,
                             std::function<std::string()> password)
    : engine_(LoadArchiveBackend().open(kind, volumes, std::move(password))) {}

ArchiveReader::~ArchiveReader() = default;

ArchiveReader::ArchiveReader(ArchiveReader&&) noexcept = default;

ArchiveReader& ArchiveReader::operator=(ArchiveReader&&) noexcept = default;

ArchiveReader::Engine::~Engine() = default;

int ArchiveReader::LibraryVersion() { return LoadArchiveBackend().library_version(); }

}  // namespace kmr::platform
