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

struct archive;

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

  static int LibraryVersion();

  // Skips what is left of the current member.
  std::optional<ArchiveMember> Next();

  // Hands the current member's content to `consume`, piece by piece, and gives its CRC-32.
  std::uint32_t Read(const std::function<void(std::string_view)>& consume);

 private:
  [[noreturn]] void Fail() const;
  static const char* OfferPassword(archive* handle, void* self);

  std::function<std::string()> ask_password_;
  std::optional<std::string> password_;
  std::unique_ptr<archive, int (*)(archive*)> handle_;
  std::optional<std::int64_t> expected_size_;
};

}  // namespace kmr::platform
