#pragma once

// The members of a ZIP or RAR archive on disk, one after the other.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archive/Compression.h"
#include "platform/runtime/DateTime.h"

namespace kmr::platform {

enum class ArchiveKind : std::uint8_t { kUnknown = 0, kRar = 1, kZip = 2 };

struct ArchiveMember {
  enum class Type : std::uint8_t { kFile, kFolder, kLinkOrDevice };

  std::string name;  // UTF-8, and otherwise as stored: it may point anywhere
  Type type = Type::kFile;
  std::int64_t size = 0;  // what the header claims
  TDateTime modified = 0;
};

// Damage throws EArchiveError. A reader stays on the thread that made it.
class ArchiveReader {
 public:
  // `volumes` are the archive's files in order. `password` is asked at most once, and only for ZIP.
  ArchiveReader(ArchiveKind kind, const std::vector<std::string>& volumes, std::function<std::string()> password);
  ~ArchiveReader();
  ArchiveReader(ArchiveReader&&) noexcept;
  ArchiveReader& operator=(ArchiveReader&&) noexcept;

  static int LibraryVersion();

  // Skips what is left of the current member.
  std::optional<ArchiveMember> Next() { return engine_->Next(); }

  // Hands the current member's content to `consume`, piece by piece, and gives its CRC-32.
  std::uint32_t Read(const std::function<void(std::string_view)>& consume) { return engine_->Read(consume); }

  // The same operations, as libarchive runs them.
  class Engine {
   public:
    virtual ~Engine();
    virtual std::optional<ArchiveMember> Next() = 0;
    virtual std::uint32_t Read(const std::function<void(std::string_view)>& consume) = 0;
  };

 private:
  std::unique_ptr<Engine> engine_;
};

}  // namespace kmr::platform
