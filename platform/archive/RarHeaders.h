#pragma once

// What the headers of a RAR file say and libarchive keeps to itself. That library also leaves stored members unchecked,
// and takes a file that was cut between two members for a whole one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/DateTime.h"

namespace kmr::platform {

struct TkmrRarHeaderData {
  std::string ArchiveName;
  std::string FileName;
  bool FlagContinueNextVol = false;
  bool FlagContinuePrevVol = false;
  bool FlagNeedPassword = false;
  bool IsDirectory = false;
  std::int64_t DictionarySize = 0;  // in kilobytes
  std::int64_t PackSize = 0;
  std::int64_t UnpSize = 0;
  std::string HostOS;
  std::string FileCRC;  // in hexadecimal; empty when the member has none
  TDateTime FileTime = 0;
  int MajorVersionNeeded = 0;
  int MinorVersionNeeded = 0;
  std::string Method;

  // Windows's attributes; a member from Unix has none.
  bool FlagIsArchive = false;
  bool FlagIsCompressed = false;
  bool FlagIsDirectory = false;
  bool FlagIsHidden = false;
  bool FlagIsNormal = false;
  bool FlagIsOffline = false;
  bool FlagIsReadOnly = false;
  bool FlagIsSystem = false;
  bool FlagIsTemporary = false;
};

struct RarVolume {
  enum class Ending : std::uint8_t { kCutShort, kEncrypted, kMoreVolumes, kLast };

  std::vector<TkmrRarHeaderData> members;  // without FileName, UnpSize and FileTime, which ArchiveReader gives
  std::string comment;                     // empty too when it is compressed
  Ending ending = Ending::kCutShort;
};

// Reads RAR 4 and RAR 5; nothing for another file. Throws EInOutError when it cannot be read.
std::optional<RarVolume> ReadRarVolume(std::string_view path);

// A checksum as FileCRC holds it.
std::string CrcText(std::uint32_t crc);

// "a.part2.rar" after "a.part1.rar"; "a.r00" after "a.rar", and "a.r01" after that.
std::string NextRarVolumeName(std::string_view path);

}  // namespace kmr::platform
