#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime/Files.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {

// The content of an INI file. Sections and keys ignore case, and the first of a name wins. Values are trimmed, lose
// one pair of surrounding double quotes, and have no length limit. Comments (";") and unknown entries survive a save.
class IniFile {
 public:
  using Entry = std::pair<std::string, std::string>;

  IniFile() = default;
  explicit IniFile(std::string_view text);

  // The file as it is now, shared through the process-wide cache; copy it to edit. A missing file is an empty one.
  static std::shared_ptr<const IniFile> Load(std::string_view path);
  // The same, but null for a missing file.
  static std::shared_ptr<const IniFile> Find(std::string_view path);

  // Replaces the file durably. It is written as ANSI, or as UTF-8 when that would lose a character, with the line ends
  // of the text that it was read from: CR LF, or LF when its first line ends so.
  void Save(std::string_view path, WriteOptions options = {}) const;
  std::string Text() const;

  std::vector<std::string> Sections() const;
  std::vector<Entry> Entries(std::string_view section) const;
  bool HasSection(std::string_view section) const;
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;

  // The fallback stands for an absent key, and for a value of another type. Booleans are integers.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
  int ReadInteger(std::string_view section, std::string_view key, int fallback) const;
  bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

  // Line breaks would start new entries: final ones are dropped and inner ones become blanks.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void EraseSection(std::string_view section);

 private:
  struct Line {
    std::string text;
    std::string key;  // empty for a comment or a blank line
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Line> lines;
  };

  const Section* FindSection(std::string_view name) const;
  Section& SectionToEdit(std::string_view name);

  std::vector<std::string> preamble_;
  std::vector<Section> sections_;
  std::string_view line_end_ = kCrLf;
};

}  // namespace kmr::platform
