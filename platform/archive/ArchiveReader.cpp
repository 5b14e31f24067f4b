#include "platform/archive/ArchiveReader.h"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <ctime>

#include "platform/archive/Disk.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Finally.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

constexpr std::size_t kBlockSize = std::size_t{64} << 10;

// libarchive converts names to the thread's character set, and loses those that do not fit it.
auto UseUtf8Names() {
  static const locale_t kUtf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  return Finally([previous = uselocale(kUtf8)] { uselocale(previous); });
}

ArchiveMember::Type TypeOf(archive_entry* entry) {
  using enum ArchiveMember::Type;
  if (archive_entry_hardlink(entry) != nullptr) return kLinkOrDevice;
  if (archive_entry_filetype(entry) == AE_IFDIR) return kFolder;
  return archive_entry_filetype(entry) == AE_IFREG ? kFile : kLinkOrDevice;
}

TDateTime LocalTimeOf(std::time_t instant) {
  std::tm local{};
  localtime_r(&instant, &local);
  return kUnixEpoch + (static_cast<double>(instant) + static_cast<double>(local.tm_gmtoff)) / kSecondsPerDay;
}

std::uint32_t LittleEndian(std::string_view bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

std::uint32_t Crc32(std::string_view bytes) {
  return crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
}

// The flags of the end block that `bytes` starts with, if it does.
std::optional<std::uint32_t> EndBlockFlags(std::string_view bytes) {
  // RAR 4: half a checksum, the type, two bytes of flags and two of size.
  if (bytes.size() >= 7 && bytes[2] == '\x7B') {
    const std::size_t size = LittleEndian(bytes.substr(5, 2));
    if (size >= 7 && (Crc32(bytes.substr(2, size - 2)) & 0xFFFF) == LittleEndian(bytes.substr(0, 2))) {
      return LittleEndian(bytes.substr(3, 2));
    }
  }
  // RAR 5: the checksum, the size, the type, the flags of any block and those of this one.
  if (bytes.size() >= 8 && bytes.substr(4, 2) == "\x03\x05" &&
      Crc32(bytes.substr(4, 4)) == LittleEndian(bytes.substr(0, 4))) {
    return LittleEndian(bytes.substr(7, 1));
  }
  return std::nullopt;
}

}  // namespace

ArchiveReader::ArchiveReader(ArchiveKind kind, const std::vector<std::string>& volumes,
                             std::function<std::string()> password)
    : kind_(kind), ask_password_(std::move(password)), handle_(archive_read_new(), archive_read_free) {
  const auto restore_locale = UseUtf8Names();
  if (kind == ArchiveKind::kZip) {
    // By the directory at the file's end, whose absence shows that the file was cut.
    archive_read_support_format_zip_seekable(handle_.get());
    archive_read_set_passphrase_callback(handle_.get(), this, OfferPassword);
  } else {
    archive_read_support_format_rar(handle_.get());
    archive_read_support_format_rar5(handle_.get());
  }
  std::vector<const char*> names;
  names.reserve(volumes.size() + 1);
  for (const std::string& volume : volumes) names.push_back(volume.c_str());
  names.push_back(nullptr);
  if (archive_read_open_filenames(handle_.get(), names.data(), kBlockSize) != ARCHIVE_OK) {
    throw EArchiveFormatError("O arquivo está incompleto ou não é do formato esperado.");
  }
}

int ArchiveReader::LibraryVersion() { return archive_version_number(); }

std::optional<ArchiveMember> ArchiveReader::Next() {
  const auto restore_locale = UseUtf8Names();
  archive_entry* entry = nullptr;
  const int status = archive_read_next_header(handle_.get(), &entry);
  if (status == ARCHIVE_EOF) return std::nullopt;
  if (status < ARCHIVE_WARN || archive_entry_pathname(entry) == nullptr) Fail();

  const std::string_view name = archive_entry_pathname(entry);
  expected_size_.reset();
  if (archive_entry_size_is_set(entry) != 0) expected_size_ = archive_entry_size(entry);
  return ArchiveMember{.name = IsValidUtf8(name) ? std::string(name) : AnsiToUtf8(name),
                       .type = TypeOf(entry),
                       .encrypted = archive_entry_is_encrypted(entry) != 0,
                       .read_only = (archive_entry_perm(entry) & S_IWUSR) == 0,
                       .size = std::max<std::int64_t>(expected_size_.value_or(0), 0),
                       .modified = LocalTimeOf(archive_entry_mtime(entry))};
}

void ArchiveReader::Read(const std::function<void(std::string_view)>& consume) {
  std::array<char, kBlockSize> block;
  std::int64_t total = 0;
  while (const la_ssize_t size = archive_read_data(handle_.get(), block.data(), block.size())) {
    if (size < 0) Fail();
    total += size;
    consume({block.data(), static_cast<std::size_t>(size)});
  }
  if (expected_size_ && total != *expected_size_) Fail();
}

void ArchiveReader::Fail() const {
  const char* reported = archive_error_string(handle_.get());
  const std::string cause = reported != nullptr ? reported : "O arquivo está incompleto.";
  if (kind_ == ArchiveKind::kRar && ContainsText(cause, "encrypt")) throw EArchiveEncryptedError(cause);
  throw EArchiveError(cause);
}

// libarchive goes on asking for as long as it is given wrong passwords.
const char* ArchiveReader::OfferPassword(archive* /*handle*/, void* self) {
  auto& reader = *static_cast<ArchiveReader*>(self);
  if (reader.password_) return nullptr;
  try {
    reader.password_ = reader.ask_password_();
  } catch (...) {  // nothing may be thrown through the library
    reader.password_ = "";
  }
  return reader.password_->empty() ? nullptr : reader.password_->c_str();
}

RarEnding ReadRarEnding(std::string_view path) {
  constexpr std::int64_t kTailSize = 1024;  // a volume may be padded after its last block
  constexpr std::uint32_t kMoreVolumesFlag = 1;
  const std::string tail = ReadFileSlice(path, std::max<std::int64_t>(FileSize(path) - kTailSize, 0), kTailSize);
  for (std::size_t start = tail.size(); start-- > 0;) {
    if (const auto flags = EndBlockFlags(std::string_view(tail).substr(start))) {
      return (*flags & kMoreVolumesFlag) != 0 ? RarEnding::kMoreVolumes : RarEnding::kLastVolume;
    }
  }
  return RarEnding::kMissing;
}

std::string NextRarVolumeName(std::string_view path) {
  static const Regex kNumbered(R"((?is)^(?|(.*\.part)(\d{1,6})(\.rar)|(.*\.r)(\d\d)())$)");
  const auto numbered = kNumbered.Find(path);
  if (!numbered) return ChangeFileExt(path, ".r00");
  const std::string_view number = (*numbered)[2];
  return Concat((*numbered)[1], PadLeft(std::to_string(StrToInt(number) + 1), number.size(), '0'), (*numbered)[3]);
}

}  // namespace kmr::platform
