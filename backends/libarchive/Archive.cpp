#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <ctime>

#include "platform/archive/Backend.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Finally.h"

namespace kmr::platform {
namespace {

constexpr std::size_t kBlockSize = std::size_t{64} << 10;

using Block = std::array<char, kBlockSize>;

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

class Reader final : public ArchiveReader::Engine {
 public:
  Reader(ArchiveKind kind, const std::vector<std::string>& volumes, std::function<std::string()> password)
      : ask_password_(std::move(password)), handle_(archive_read_new(), archive_read_free) {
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
    if (archive_read_open_filenames(handle_.get(), names.data(), kBlockSize) != ARCHIVE_OK) Fail();
  }

  std::optional<ArchiveMember> Next() override {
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
                         .size = std::max<std::int64_t>(expected_size_.value_or(0), 0),
                         .modified = LocalTimeOf(archive_entry_mtime(entry))};
  }

  std::uint32_t Read(const std::function<void(std::string_view)>& consume) override {
    Block block;
    std::int64_t total = 0;
    std::uint32_t crc = 0;
    while (const la_ssize_t size = archive_read_data(handle_.get(), block.data(), block.size())) {
      if (size < 0) Fail();
      total += size;
      crc = crc32_z(crc, reinterpret_cast<const Bytef*>(block.data()), size);
      consume({block.data(), static_cast<std::size_t>(size)});
    }
    if (expected_size_ && total != *expected_size_) Fail();
    return crc;
  }

 private:
  [[noreturn]] void Fail() const {
    const char* reported = archive_error_string(handle_.get());
    throw EArchiveError(reported != nullptr ? reported : "O arquivo está incompleto.");
  }

  // libarchive goes on asking for as long as it is given wrong passwords.
  static const char* OfferPassword(archive* /*handle*/, void* self) {
    auto& reader = *static_cast<Reader*>(self);
    if (reader.password_) return nullptr;
    try {
      reader.password_ = reader.ask_password_();
    } catch (...) {  // nothing may be thrown through the library
      reader.password_ = "";
    }
    return reader.password_->empty() ? nullptr : reader.password_->c_str();
  }

  std::function<std::string()> ask_password_;
  std::optional<std::string> password_;
  std::unique_ptr<archive, int (*)(archive*)> handle_;
  std::optional<std::int64_t> expected_size_;
};

std::unique_ptr<ArchiveReader::Engine> Open(ArchiveKind kind, const std::vector<std::string>& volumes,
                                            std::function<std::string()> password) {
  return std::make_unique<Reader>(kind, volumes, std::move(password));
}

int LibraryVersion() { return archive_version_number(); }

void ReadFirstZipFile(std::string_view bytes, const std::function<void(std::string_view)>& consume) {
  const std::unique_ptr<archive, decltype(&archive_read_free)> zip(archive_read_new(), archive_read_free);
  archive_read_support_format_zip(zip.get());
  archive_entry* entry = nullptr;
  int status = archive_read_open_memory(zip.get(), bytes.data(), bytes.size());
  do {
    if (status != ARCHIVE_FATAL) status = archive_read_next_header(zip.get(), &entry);
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) throw EArchiveError("O ZIP está vazio ou danificado.");
  } while (archive_entry_filetype(entry) != AE_IFREG);

  Block block;
  while (const la_ssize_t size = archive_read_data(zip.get(), block.data(), block.size())) {
    if (size < 0) throw EArchiveError("O ZIP está danificado ou protegido por senha.");
    consume({block.data(), static_cast<std::size_t>(size)});
  }
}

}  // namespace
}  // namespace kmr::platform

extern "C" const kmr::platform::ArchiveBackend* kmrArchiveBackend() {
  static constexpr kmr::platform::ArchiveBackend kBackend{.open = kmr::platform::Open,
                                                          .library_version = kmr::platform::LibraryVersion,
                                                          .read_first_zip_file = kmr::platform::ReadFirstZipFile};
  return &kBackend;
}
