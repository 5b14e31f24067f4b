#include "platform/xml/PreparedSchemaText.h"

#include <link.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"
#include "platform/xml/SchemaText.h"

namespace kmr::platform {
namespace {

// What a kept text holds, after its heading and the lines that say of what it is:
//   <size of the rest> <CRC-32 of the rest>
//   <count of patterns>
// and for each pattern, "<size as compiled> <size as written>" and both, then "-" when the library is to read the file
// as it stands, or else the size of the text, and the text. Each number ends its line.
constexpr std::string_view kHeading = "kestrum: prepared schema text, 1\n";

std::string StampLine(const FileStamp& stamp) {
  return Concat(std::to_string(stamp.device), " ", std::to_string(stamp.inode), " ", std::to_string(stamp.size), " ",
                std::to_string(stamp.changed.count()), "\n");
}

// What tells the build of the loaded object that holds `address` from any other: the identity that the linker gave it,
// and failing that the stamp of its file.
std::optional<std::string> BuildOfObjectHolding(const void* address) {
  struct Search {
    std::uintptr_t address;
    std::string build;
    std::string file;
    bool found = false;
  } search{.address = reinterpret_cast<std::uintptr_t>(address), .build = {}, .file = {}};
  // Unlike dladdr, which reads through the object's symbols for the nearest one.
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t /*size*/, void* data) {
        auto& object = *static_cast<Search*>(data);
        const std::span segments(info->dlpi_phdr, info->dlpi_phnum);
        object.found = std::ranges::any_of(segments, [&](const ElfW(Phdr) & segment) {
          const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
          return segment.p_type == PT_LOAD && object.address >= start && object.address - start < segment.p_memsz;
        });
        if (!object.found) return 0;
        object.file = info->dlpi_name;
        for (const ElfW(Phdr) & segment : segments) {
          if (segment.p_type != PT_NOTE) continue;
          const auto* at = reinterpret_cast<const unsigned char*>(info->dlpi_addr + segment.p_vaddr);
          const unsigned char* const end = at + segment.p_memsz;
          const auto aligned = [](std::size_t size) { return (size + 3) & ~std::size_t{3}; };
          while (end - at >= static_cast<std::ptrdiff_t>(sizeof(ElfW(Nhdr)))) {
            const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
            const unsigned char* name = at + sizeof(ElfW(Nhdr));
            const unsigned char* description = name + aligned(note->n_namesz);
            if (description + note->n_descsz > end) break;
            if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
              object.build.assign(reinterpret_cast<const char*>(description), note->n_descsz);
              return 1;
            }
            at = description + aligned(note->n_descsz);
          }
        }
        return 1;
      },
      &search);
  if (!search.build.empty()) return Concat("build ", EncodeHex(search.build), "\n");
  const FileStamp stamp(search.found && !search.file.empty() ? search.file : "/proc/self/exe");
  if (stamp.size < 0) return std::nullopt;
  return StampLine(stamp);
}

// The build of the code that prepares a text, which another may prepare otherwise; an unknown one keeps none.
const std::optional<std::string>& Preparer() {
  static const std::optional<std::string> build = BuildOfObjectHolding(reinterpret_cast<const void*>(&Preparer));
  return build;
}

std::uint32_t Crc32(std::string_view bytes) {
  uLong crc = crc32(0, nullptr, 0);
  while (!bytes.empty()) {
    const auto part = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 1U << 30));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), part);
    bytes.remove_prefix(part);
  }
  return static_cast<std::uint32_t>(crc);
}

// The lines that tell the file and the preparer that a kept text belongs to.
std::string Head(const std::string& path, const FileStamp& stamp, const std::string& preparer) {
  return Concat(kHeading, path, "\n", StampLine(stamp), preparer);
}

// Reads a kept text from its start; each read fails for good once one has.
class Reader {
 public:
  explicit Reader(std::string_view text) : rest_(text) {}

  std::optional<std::size_t> Number(char ending) {
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), number);
    if (error != std::errc() || end == rest_.data() + rest_.size() || *end != ending) return Fail();
    rest_.remove_prefix(static_cast<std::size_t>(end - rest_.data()) + 1);
    return number;
  }

  std::optional<std::string_view> Bytes(std::optional<std::size_t> size) {
    if (!size || *size > rest_.size()) return Fail();
    const std::string_view bytes = rest_.substr(0, *size);
    rest_.remove_prefix(*size);
    return bytes;
  }

  bool Skip(std::string_view expected) {
    if (!rest_.starts_with(expected)) return false;
    rest_.remove_prefix(expected.size());
    return true;
  }

  std::string_view Rest() const { return rest_; }

 private:
  std::nullopt_t Fail() {
    rest_ = {};
    return std::nullopt;
  }

  std::string_view rest_;
};

struct Prepared {
  std::vector<std::pair<std::string_view, std::string_view>> patterns;  // as compiled, and as written
  std::optional<std::string_view> text;
};

// What a kept text holds, when it is whole and of the file as it now stands.
std::optional<Prepared> Read(std::string_view kept, std::string_view head) {
  Reader reader(kept);
  if (!reader.Skip(head)) return std::nullopt;
  const std::optional<std::size_t> size = reader.Number(' ');
  const std::optional<std::size_t> crc = reader.Number('\n');
  if (!size || !crc || *size != reader.Rest().size() || *crc != Crc32(reader.Rest())) return std::nullopt;
  Prepared prepared;
  const std::optional<std::size_t> count = reader.Number('\n');
  if (!count) return std::nullopt;
  for (std::size_t i = 0; i < *count; ++i) {
    const std::optional<std::size_t> compiled_size = reader.Number(' ');
    const std::optional<std::size_t> written_size = reader.Number('\n');
    const std::optional<std::string_view> compiled = reader.Bytes(compiled_size);
    const std::optional<std::string_view> written = reader.Bytes(written_size);
    if (!compiled || !written) return std::nullopt;
    prepared.patterns.emplace_back(*compiled, *written);
  }
  if (reader.Skip("-\n")) return reader.Rest().empty() ? std::optional(prepared) : std::nullopt;
  prepared.text = reader.Bytes(reader.Number('\n'));
  if (!prepared.text || !reader.Rest().empty()) return std::nullopt;
  return prepared;
}

std::string Written(std::string_view head, const Schema::PatternsAsWritten& patterns,
                    const std::optional<std::string>& text) {
  std::string body = Concat(std::to_string(patterns.size()), "\n");
  for (const auto& [compiled, written] : patterns)
    body += Concat(std::to_string(compiled.size()), " ", std::to_string(written.size()), "\n", compiled, written);
  body += text ? Concat(std::to_string(text->size()), "\n", *text) : "-\n";
  return Concat(head, std::to_string(body.size()), " ", std::to_string(Crc32(body)), "\n", body);
}

void Keep(const std::string& path, std::string_view bytes) {
  try {
    ForceDirectories(ExtractFilePath(path));
    WriteFile(path, bytes);
  } catch (const Exception&) {
    // A folder that cannot be written to only costs the next command the same work.
  }
}

}  // namespace

std::string PreparedSchemaTextPath(std::string_view path) {
  // By the file's name, and the CRC of its path to tell apart those of the same name.
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", Crc32(path));
  return Concat(HostFolder(), "Cache/Esquemas/", crc, "-", ExtractFileName(path));
}

std::optional<std::string> PreparedSchemaText(const std::string& path, Schema::PatternsAsWritten& patterns) {
  const FileStamp stamp(path);
  const std::optional<std::string>& preparer = Preparer();
  const std::string kept_path = PreparedSchemaTextPath(path);
  const std::string head = preparer ? Head(path, stamp, *preparer) : "";
  if (preparer && stamp.IsSettled()) {
    std::string kept;
    try {
      kept = ReadFile(kept_path);
    } catch (const EInOutError&) {
      // None kept yet.
    }
    if (const std::optional<Prepared> prepared = Read(kept, head)) {
      for (const auto& [compiled, written] : prepared->patterns)
        NotePattern(patterns, std::string(compiled), std::string(written));
      if (!prepared->text) return std::nullopt;
      return std::string(*prepared->text);
    }
  }

  const std::string text = ReadFile(path);
  Schema::PatternsAsWritten own;
  std::optional<std::string> prepared = SchemaTextForLibrary(text, own);
  for (const auto& [compiled, written] : own) NotePattern(patterns, compiled, written);
  // A file that changed while it was read may have been read in part of each content.
  if (preparer && stamp.IsSettled() && FileStamp(path) == stamp) Keep(kept_path, Written(head, own, prepared));
  return prepared;
}

}  // namespace kmr::platform
