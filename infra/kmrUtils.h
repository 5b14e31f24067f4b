#pragma once

// File, path and text services shared by the framework, the service and the control. A file operation that fails
// throws EInOutError unless another class is named.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/StringList.h"

namespace kmr {

// --- Paths

// The host program's folder, ending in a separator. Throws EkmrDirNotFoundException when it is gone.
std::string GetWorkingDirectory();

// Leaves an empty path empty.
void EnsureTrailingBackslash(std::string& path);

// A relative path under the working directory when it exists there, any other as given. A folder ends in a separator.
std::string ExpandWorkingPath(std::string_view path);

// Follows links. A path that cannot be examined, for lack of rights for instance, counts as a folder.
bool IsDirectory(std::string_view path);

// --- Text files

using platform::IsFileLocked;

// Every read of a text file here takes valid UTF-8 as UTF-8, with or without a byte-order mark, and anything else as
// ANSI.

// Both wait up to 30 s for a lock on the file to end. Saving ends every line with CR LF and writes ANSI, or UTF-8 when
// that would lose a character; loading reads either, and keeps a byte-order mark.
std::string LoadTextFile(std::string_view file_name);
void SaveTextFile(std::string_view text, std::string_view file_name);

// As AppendToExceptionLog does.
void AppendLineToFile(std::string_view line, std::string_view file_name);

// Keeps a UTF-8 mark unless `strip_bom`.
std::string LoadFileAsString(std::string_view file_name, bool strip_bom);

// With `use_cache`, what the first call for this spelling of the name read, for as long as the process runs.
std::string LoadFileCached(std::string_view file_name, bool strip_bom, bool use_cache);

struct TByteOrderMark {
  static constexpr std::string_view GetUTF8() { return platform::kUtf8Bom; }
};

// --- Conversions

// The 1-based position, in characters, of the first `search`; 0 when it is absent or empty.
std::size_t WidePos(std::string_view search, std::string_view text);

// Takes the local time as if it were UTC.
std::int32_t DateTimeToUnixSeconds(platform::TDateTime value);

// Base64 of the text's UTF-16LE bytes. Decoding throws EConvertError on what is not Base64.
std::string EncodeBase64Utf16(std::string_view text);
std::string DecodeBase64Utf16(std::string_view base64);

// --- Containers of text

// A stream of items, each ended by CR. An item is written in ANSI, or in UTF-8 when ANSI would lose a character or
// read back as another text.
class TkmrStringStream {
 public:
  void Add(std::string_view item);

  // Appends the file's bytes, which Count does not count.
  void LoadFromFile(std::string_view file_name);

  int Count() const { return count_; }
  std::string DataString() const;

  // Empty when there is no such item.
  std::string Items(int index) const;

 private:
  std::string bytes_;
  int count_ = 0;
};

// A list whose files may lie on the configured network share. It saves as SaveTextFile does.
class TkmrStringList : public platform::StringList {
 public:
  using StringList::StringList;

  void LoadFromFile(std::string_view file_name);
  void SaveToFile(std::string_view file_name) const;
};

// The tokens of a delimited text, counted from 1. A position without a token gives an empty text.
class TkmrStringParse {
 public:
  std::string Delimiter = ";";

  // Setting appends the delimiter unless that is the text's last character.
  const std::string& Text() const { return text_; }
  void SetText(std::string_view text);

  int Count() const;
  std::string GetItem(int position) const { return Parse(Delimiter, text_, position); }

  static std::string Parse(std::string_view delimiter, std::string_view text, int position);

 private:
  std::string text_;
};

}  // namespace kmr
