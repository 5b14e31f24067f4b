/*
 * Collects what a RAR volume says of its members, its comment and its ending, without unpacking
 * anything. ReadRarVolume picks a block reader by signature, and BlockWalker calls it until a
 * block sets an ending. Each call takes one header from disk, decodes it through Fields, and lets
 * ReadEntry4 or ReadEntry5 bring file blocks to one Entry, which Add stores and whose data it
 * steps over. CutShort, thrown from any depth, ends the walk but keeps the members found so far.
 */
#include "platform/archive/RarHeaders.h"

#include <charconv>
#include <span>

#include "platform/archive/Disk.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

using namespace std::string_view_literals;
using Ending = RarVolume::Ending;

// The sv suffix keeps the zero byte. Without it this would end after \x07, and as a RAR 5 file
// starts the same way, it would be taken for RAR 4.
constexpr std::string_view kRar4Signature = "Rar!\x1A\x07\x00"sv;
constexpr std::string_view kRar5Signature = "Rar!\x1A\x07\x01\x00"sv;
// The most that one Take reads, 2 MiB, so a damaged length cannot ask for a huge buffer.
constexpr std::uint64_t kLongestField = 2 << 20;
constexpr std::uint64_t kLongestComment = 64 << 10;

constexpr std::string_view kHosts[] = {"DOS", "IBM OS/2", "Windows", "Unix"};
constexpr std::uint64_t kWindows = 2;
constexpr std::uint64_t kUnix = 3;
constexpr std::string_view kMethods[] = {"armazenado", "mais rápido", "rápido", "normal", "bom", "melhor"};
constexpr std::uint64_t kStored = 0;

// A field lies beyond the end of its header or of the file.
struct CutShort {};

class Fields {
 public:
  explicit Fields(std::string_view bytes) : rest_(bytes) {}

  bool AtEnd() const { return rest_.empty(); }

  std::string_view Bytes(std::uint64_t count) {
    if (count > rest_.size()) throw CutShort{};
    return std::exchange(rest_, rest_.substr(count)).substr(0, count);
  }

  std::uint64_t LittleEndian(int size) {
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) value |= std::uint64_t{static_cast<unsigned char>(Bytes(1)[0])} << (8 * i);
    return value;
  }

  // Seven bits a byte, for as long as the eighth is set.
  std::uint64_t Variable() {
    // 0x85 0x01 gives 5 + (1 << 7) = 133. Ten bytes that all have the top bit set are refused.
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const std::uint64_t byte = LittleEndian(1);
      value |= (byte & 0x7F) << shift;
      if (byte < 0x80) return value;
    }
    throw CutShort{};
  }

 private:
  std::string_view rest_;
};

// The fields that the two formats share.
struct Entry {
  bool is_file = false;  // and not a service block, such as the comment
  std::string name;
  std::uint64_t packed_size = 0;
  std::uint64_t host = 0;
  std::uint64_t method = 0;
  std::uint64_t version = 0;
  std::uint64_t attributes = 0;
  TkmrRarHeaderData data;
};

std::string_view NameOf(std::span<const std::string_view> names, std::uint64_t code) {
  return code < names.size() ? names[code] : "";
}

TkmrRarHeaderData Describe(const Entry& entry) {
  TkmrRarHeaderData data = entry.data;
  data.PackSize = static_cast<std::int64_t>(entry.packed_size);
  data.HostOS = NameOf(kHosts, entry.host);
  data.Method = NameOf(kMethods, entry.method);
  // 29 stands for version 2.9: 29 / 10 = 2 and 29 % 10 = 9.
  data.MajorVersionNeeded = static_cast<int>(entry.version / 10);
  data.MinorVersionNeeded = static_cast<int>(entry.version % 10);
  // For later host codes the number is not a set of Windows attributes, so no flag is taken from
  // it.
  const std::uint64_t attributes = entry.host <= kWindows ? entry.attributes : 0;
  data.FlagIsReadOnly = attributes & 0x01;
  data.FlagIsHidden = attributes & 0x02;
  data.FlagIsSystem = attributes & 0x04;
  data.FlagIsDirectory = attributes & 0x10;
  data.FlagIsArchive = attributes & 0x20;
  data.FlagIsNormal = attributes & 0x80;
  data.FlagIsTemporary = attributes & 0x100;
  data.FlagIsCompressed = attributes & 0x800;
  data.FlagIsOffline = attributes & 0x1000;
  return data;
}

Entry ReadEntry4(Fields& fields, std::uint64_t flags) {
  constexpr std::uint64_t kLarge = 0x100;
  constexpr std::uint64_t kDictionary = 0xE0;
  Entry entry;
  entry.packed_size = fields.LittleEndian(4);
  fields.Bytes(4);  // the unpacked size
  entry.host = fields.LittleEndian(1);
  entry.data.FileCRC = CrcText(fields.LittleEndian(4));
  fields.Bytes(4);  // the time
  entry.version = fields.LittleEndian(1);
  // The method is an ASCII digit: '3' gives 3, "normal". A byte below '0' wraps to a huge number,
  // for which NameOf has no name.
  entry.method = fields.LittleEndian(1) - '0';
  const std::uint64_t name_size = fields.LittleEndian(2);
  entry.attributes = fields.LittleEndian(4);
  // These eight bytes hold the upper halves of the packed and the unpacked size; the shift pushes
  // the second one out. An upper half of 1 adds 4 GiB.
  if (flags & kLarge) entry.packed_size |= fields.LittleEndian(8) << 32;
  entry.name = fields.Bytes(name_size);
  entry.data.FlagContinuePrevVol = flags & 0x01;
  entry.data.FlagContinueNextVol = flags & 0x02;
  entry.data.FlagNeedPassword = flags & 0x04;
  // All three dictionary bits set mean a folder. Otherwise they are a power: 0x80 gives 64 << 4 =
  // 1024 KB.
  entry.data.IsDirectory = (flags & kDictionary) == kDictionary;
  entry.data.DictionarySize = entry.data.IsDirectory ? 0 : 64 << ((flags & kDictionary) >> 5);
  return entry;
}

Entry ReadEntry5(Fields& fields, std::uint64_t block_flags) {
  constexpr std::uint64_t kFolder = 0x01, kHasTime = 0x02, kHasCrc = 0x04;
  constexpr std::uint64_t kEncryptionRecord = 1;
  Entry entry{.version = 50};
  const std::uint64_t flags = fields.Variable();
  fields.Variable();  // the unpacked size
  entry.attributes = fields.Variable();
  if (flags & kHasTime) fields.Bytes(4);
  if (flags & kHasCrc) entry.data.FileCRC = CrcText(fields.LittleEndian(4));
  const std::uint64_t compression = fields.Variable();
  entry.method = (compression >> 7) & 0x07;
  entry.host = fields.Variable() == 0 ? kWindows : kUnix;
  entry.name = fields.Bytes(fields.Variable());
  while (!fields.AtEnd()) {
    // A Fields of its own bounds each record, so an unknown one is stepped over whole, however
    // much of it was read.
    Fields record(fields.Bytes(fields.Variable()));
    if (!record.AtEnd() && record.Variable() == kEncryptionRecord) entry.data.FlagNeedPassword = true;
  }
  entry.data.FlagContinuePrevVol = block_flags & 0x08;
  entry.data.FlagContinueNextVol = block_flags & 0x10;
  entry.data.IsDirectory = flags & kFolder;
  entry.data.DictionarySize = entry.data.IsDirectory ? 0 : 128 << ((compression >> 10) & 0x0F);
  return entry;
}

// Both formats are a chain of blocks, each a header and perhaps some data.
class BlockWalker {
 public:
  BlockWalker(std::string_view path, std::size_t start) : path_(path), size_(FileSize(path)), offset_(start) {}

  // kCutShort, the initial value, also means that no ending was met yet, so a block reader must
  // set another to stop the loop. Each block moves offset_ on, so a file without an end block runs
  // into CutShort.
  RarVolume Walk(void (BlockWalker::*read_block)()) {
    try {
      while (volume_.ending == Ending::kCutShort) (this->*read_block)();
    } catch (const CutShort&) {
      volume_.ending = Ending::kCutShort;
    }
    return std::move(volume_);
  }

  void ReadBlock4() {
    constexpr std::uint64_t kMain = 0x73, kFile = 0x74, kService = 0x7A, kEnd = 0x7B;
    constexpr std::uint64_t kPrefixSize = 7, kHasData = 0x8000, kEncryptedHeaders = 0x80;
    const std::string prefix = Take(kPrefixSize);
    Fields common(std::string_view(prefix).substr(2));
    const std::uint64_t type = common.LittleEndian(1);
    const std::uint64_t flags = common.LittleEndian(2);
    // A size below 7 wraps to a huge number, which Take refuses.
    const std::string header = Take(common.LittleEndian(2) - kPrefixSize);
    Fields fields(header);
    if (type == kFile || type == kService) {
      Entry entry = ReadEntry4(fields, flags);
      entry.is_file = type == kFile;
      Add(entry);
    } else if (type == kEnd) {
      End(flags);
    } else if (type == kMain && (flags & kEncryptedHeaders)) {
      volume_.ending = Ending::kEncrypted;
    } else if (flags & kHasData) {
      Skip(fields.LittleEndian(4));
    }
  }

  void ReadBlock5() {
    constexpr std::uint64_t kFile = 2, kService = 3, kEncryption = 4, kEnd = 5;
    constexpr std::uint64_t kHasExtra = 0x01, kHasData = 0x02;
    Skip(4);  // the checksum
    // The header's length is itself of variable length, so it is taken byte by byte, up to four.
    std::string size = Take(1);
    while ((size.back() & 0x80) && size.size() < 4) size += Take(1);
    const std::string header = Take(Fields(size).Variable());
    Fields fields(header);
    const std::uint64_t type = fields.Variable();
    const std::uint64_t flags = fields.Variable();
    // The size of the extra area is only stepped over: that area ends the header, and ReadEntry5
    // reads until nothing is left.
    if (flags & kHasExtra) fields.Variable();
    const std::uint64_t data_size = flags & kHasData ? fields.Variable() : 0;
    if (type == kFile || type == kService) {
      Entry entry = ReadEntry5(fields, flags);
      entry.is_file = type == kFile;
      entry.packed_size = data_size;
      Add(entry);
    } else if (type == kEnd) {
      End(fields.Variable());
    } else if (type == kEncryption) {
      volume_.ending = Ending::kEncrypted;
    } else {
      Skip(data_size);
    }
  }

 private:
  void Skip(std::uint64_t count) {
    // As offset_ stays within size_, this difference cannot wrap, while offset_ + count could.
    if (count > size_ - offset_) throw CutShort{};
    offset_ += count;
  }

  std::string Take(std::uint64_t count) {
    if (count > kLongestField) throw CutShort{};
    Skip(count);
    std::string bytes = ReadFileSlice(path_, static_cast<std::int64_t>(offset_ - count), count);
    if (bytes.size() != count) throw CutShort{};
    return bytes;
  }

  void Add(const Entry& entry) {
    if (entry.is_file) {
      volume_.members.push_back(Describe(entry));
      volume_.members.back().ArchiveName = path_;
    } else if (entry.name == "CMT" && entry.method == kStored && entry.packed_size <= kLongestComment) {
      // Take already moves past the data, hence the return before Skip.
      const std::string text = Take(entry.packed_size);
      volume_.comment = DecodeText(text.substr(0, text.find('\0')));
      return;
    }
    Skip(entry.packed_size);
  }

  void End(std::uint64_t flags) { volume_.ending = flags & 0x01 ? Ending::kMoreVolumes : Ending::kLast; }

  // A view: the caller's string must live as long as the walker.
  const std::string_view path_;
  const std::uint64_t size_;
  std::uint64_t offset_;
  RarVolume volume_;
};

}  // namespace

std::optional<RarVolume> ReadRarVolume(std::string_view path) {
  const std::string start = ReadFileSlice(path, 0, kRar5Signature.size());
  if (start.starts_with(kRar4Signature)) return BlockWalker(path, kRar4Signature.size()).Walk(&BlockWalker::ReadBlock4);
  if (start.starts_with(kRar5Signature)) return BlockWalker(path, kRar5Signature.size()).Walk(&BlockWalker::ReadBlock5);
  return std::nullopt;
}

// No leading zeros: 0x0000ABCD gives "abcd". Checksums are compared as text, so both sides must
// come from here.
std::string CrcText(std::uint32_t crc) {
  char digits[8];
  return {digits, std::to_chars(std::begin(digits), std::end(digits), crc, 16).ptr};
}

std::string NextRarVolumeName(std::string_view path) {
  // The (?|...) numbers the groups of both alternatives alike, so 1, 2 and 3 serve either; the
  // empty () stands in for the ending that the second does not have.
  static const Regex kNumbered(R"((?is)^(?|(.*\.part)(\d{1,6})(\.rar)|(.*\.r)(\d\d)())$)");
  const auto numbered = kNumbered.Find(path);
  if (!numbered) return ChangeFileExt(path, ".r00");
  const std::string_view number = (*numbered)[2];
  // The width is kept: "part09" leads to "part10", and "r00" to "r01".
  return Concat((*numbered)[1], PadLeft(std::to_string(StrToInt(number) + 1), number.size(), '0'), (*numbered)[3]);
}

}  // namespace kmr::platform
