/*
 * Builds ZIP and RAR archives in memory, so a test can choose each name, mode and byte. ZIP is
 * left to a Python program, while RAR is assembled by hand from the inside out: fields are packed
 * into bytes, a block puts a length and checksum on them, and the public functions join signature,
 * blocks and content. Content goes into RAR as it is, with no compression. The helpers share no
 * state, so calls can come in any order.
 */
#include "tests/support/Archives.h"

#include <zlib.h>

#include <cstdint>

#include "platform/runtime/Encoding.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Process.h"
#include "platform/runtime/Text.h"

namespace kmr::test {

using namespace platform;
using namespace std::string_view_literals;

namespace {

// Reads a JSON list of members on standard input and writes the archive to standard output. The
// Unix mode belongs in the upper 16 bits of external_attr, which is what makes a member a link.
// Repeated content is written piece by piece, so a huge member never has to exist whole.
constexpr const char* kZipProgram = R"(
import base64, io, json, sys, zipfile
out = io.BytesIO()
with zipfile.ZipFile(out, "w") as archive:
    for member in json.loads(sys.stdin.buffer.read()):
        info = zipfile.ZipInfo(member["name"])
        info.external_attr = member["mode"] << 16
        info.compress_type = zipfile.ZIP_DEFLATED
        with archive.open(info, "w") as file:
            content = base64.b64decode(member["content"])
            for _ in range(member["repeat"]):
                file.write(content)
sys.stdout.buffer.write(out.getvalue())
)";

bool IsFolder(const Member& member) { return member.name.ends_with('/'); }
// The bool counts as 0 or 1, so "docs/" gives "docs" and "a.xml" stays whole. The view points into
// the member's name and must not outlive it.
std::string_view BareName(const Member& member) { return {member.name.data(), member.name.size() - IsFolder(member)}; }

// The link is tested first, so a link whose name ends in "/" still gets a link's mode.
std::uint32_t UnixMode(const Member& member) {
  if (member.link) return 0120777;
  return IsFolder(member) ? 0040755 : 0100644;
}

// Lowest byte first, and what does not fit is dropped: 0x1234 in 2 bytes gives 34 12.
std::string LittleEndian(std::uint64_t value, int size) {
  std::string bytes;
  for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i));
  return bytes;
}

// With size 2 only the low half of the CRC-32 is kept, as RAR 4 block headers want.
std::string Crc(std::string_view bytes, int size = 4) {
  return LittleEndian(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()), size);
}

std::string Block4(char type, int flags, std::string_view fields = {}) {
  // The 7 counts the header itself: checksum 2, type 1, flags 2, size 2. Six bytes of fields thus
  // give a size of 13.
  const std::string block =
      Concat(std::string(1, type), LittleEndian(flags, 2), LittleEndian(7 + fields.size(), 2), fields);
  return Crc(block, 2) + block;
}

// `piece` is the part of the content that this volume holds.
std::string File4(const Member& member, std::string_view piece, int flags) {
  constexpr int kHasData = 0x8000, kFolder = 0xE0, kEncrypted = 0x04;
  constexpr std::string_view kUnixHost = "\x03", kVersion = "\x14", kStored = "\x30";
  constexpr std::uint32_t kDosTime = 0x5C2F6000;  // 2026-01-15 12:00
  flags |= kHasData | (IsFolder(member) ? kFolder : 0) | (member.encrypted ? kEncrypted : 0);
  // The first size is that of this piece, the second that of the whole content: 10 bytes cut in
  // half give 5 and 10 in both volumes.
  const std::string fields =
      Concat(LittleEndian(piece.size(), 4), LittleEndian(member.content.size(), 4), kUnixHost, Crc(member.content),
             LittleEndian(kDosTime, 4), kVersion, kStored, LittleEndian(BareName(member).size(), 2),
             LittleEndian(UnixMode(member), 4), BareName(member));
  return Concat(Block4('\x74', flags, fields), piece);
}

std::string Volume4(int archive_flags, std::string_view files, int end_flags) {
  // The signature ends in a NUL, which the sv suffix keeps; a plain literal would lose it.
  return Concat("Rar!\x1A\x07\x00"sv, Block4('\x73', archive_flags, std::string(6, '\0')), files,
                Block4('\x7B', 0x4000 | end_flags));
}

// Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes AC 02, and
// 0 is one zero byte.
std::string VarInt(std::uint64_t value) {
  std::string bytes;
  for (; value >= 0x80; value >>= 7) bytes += static_cast<char>(value | 0x80);
  return bytes + static_cast<char>(value);
}

// The length counts the fields alone, but the checksum covers the length too.
std::string Block5(std::string_view fields) {
  const std::string block = Concat(VarInt(fields.size()), fields);
  return Crc(block) + block;
}

std::string Record5(std::string_view fields) { return Concat(VarInt(fields.size()), fields); }

std::string File5(const Member& member, int block_type) {
  constexpr int kHasExtra = 1, kHasData = 2, kFolder = 1, kHasCrc = 4, kStored = 0, kUnixHost = 1;
  // A link carries no data of its own; its target goes into an extra record instead.
  const std::string_view data = member.link ? ""sv : member.content;
  std::string extra;
  if (member.link) extra += Record5(Concat("\x05\x01\x00"sv, VarInt(member.content.size()), member.content));
  if (member.encrypted) extra += Record5("\x01" + std::string(35, '\0'));
  // The size of the extra area is present only when its flag is set; if the two disagreed, a
  // reader would take each later field for another.
  const std::string fields = Concat(
      VarInt(block_type), VarInt(kHasData | (extra.empty() ? 0 : kHasExtra)), extra.empty() ? "" : VarInt(extra.size()),
      VarInt(data.size()), VarInt(kHasCrc | (IsFolder(member) ? kFolder : 0)), VarInt(data.size()),
      VarInt(UnixMode(member)), Crc(data), VarInt(kStored), VarInt(kUnixHost), Record5(BareName(member)), extra);
  return Concat(Block5(fields), data);
}

}  // namespace

std::string Zip(const std::vector<Member>& members) {
  Json list = Json::Array();
  for (const Member& member : members) {
    Json item = Json::Object();
    item.Add("name", member.name);
    item.Add("content", EncodeBase64(member.content));
    item.Add("mode", Json::Number(UnixMode(member)));
    item.Add("repeat", Json::Number(static_cast<std::int64_t>(member.repeat)));
    list.Add(std::move(item));
  }
  return RunProgram({"python3", "-c", kZipProgram}, {.input = list.Dump()});
}

std::string Rar4(const std::vector<Member>& members) {
  std::string files;
  for (const Member& member : members) files += File4(member, member.content, 0);
  return Volume4(0, files, 0);
}

std::string Rar5(const std::vector<Member>& members) { return CommentedRar5("", members); }

std::string CommentedRar5(const std::string& comment, const std::vector<Member>& members) {
  constexpr int kFileBlock = 2, kServiceBlock = 3;
  std::string bytes = Concat("Rar!\x1A\x07\x01\x00"sv, Block5("\x01\x00\x00"sv));
  // The comment travels as a service block named CMT, ahead of the files. An empty one adds no
  // block, which is how Rar5 gets a plain archive.
  if (!comment.empty()) bytes += File5({"CMT", comment}, kServiceBlock);
  for (const Member& member : members) bytes += File5(member, kFileBlock);
  return bytes + Block5("\x05\x04\x00"sv);
}

std::vector<std::string> Rar4Volumes(const Member& member) {
  constexpr int kVolume = 0x11, kFirstVolume = 0x100, kContinues = 0x02, kContinued = 0x01, kMoreVolumes = 0x01;
  const std::string_view content = member.content;
  // An odd byte goes to the second volume: 5 bytes are cut into 2 and 3.
  const std::size_t half = content.size() / 2;
  return {Volume4(kVolume | kFirstVolume, File4(member, content.substr(0, half), kContinues), kMoreVolumes),
          Volume4(kVolume, File4(member, content.substr(half), kContinued), 0)};
}

}  // namespace kmr::test
