#include "platform/runtime/IniFile.h"

#include <algorithm>

#include "platform/runtime/Cache.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

bool IsQuoted(std::string_view value) { return value.size() >= 2 && value.front() == '"' && value.back() == '"'; }

std::string_view Unquoted(std::string_view value) {
  return IsQuoted(value) ? value.substr(1, value.size() - 2) : value;
}

// Quotes protect what reading would strip.
std::string Protected(const std::string& value) {
  return IsQuoted(value) || TrimView(value) != value ? Concat("\"", value, "\"") : value;
}

std::string OnOneLine(std::string_view text) {
  while (text.ends_with('\r') || text.ends_with('\n')) text.remove_suffix(1);
  return Join(SplitLines(text), " ");
}

template <class Lines>
auto FindKey(Lines& lines, std::string_view key) {
  return std::ranges::find_if(lines, [&](const auto& line) { return !line.key.empty() && SameText(line.key, key); });
}

}  // namespace

IniFile::IniFile(std::string_view text) {
  // A file that someone edited on Linux keeps its line ends when it is saved.
  if (const std::size_t end = text.find('\n'); end != kNotFound && (end == 0 || text[end - 1] != '\r')) {
    line_end_ = "\n";
  }
  for (const std::string_view line : SplitLines(text)) {
    const std::string_view content = TrimView(line);
    const std::size_t equals = content.find('=');
    if (content.starts_with('[') && Contains(content, "]")) {
      sections_.push_back({.name = Trim(Between(content, "[", "]"))});
    } else if (sections_.empty()) {
      preamble_.emplace_back(line);
    } else if (content.starts_with(';') || equals == kNotFound) {
      sections_.back().lines.push_back({.text = std::string(line)});
    } else {
      sections_.back().lines.push_back({.text = std::string(line),
                                        .key = Trim(content.substr(0, equals)),
                                        .value = std::string(Unquoted(TrimView(content.substr(equals + 1))))});
    }
  }
}

std::shared_ptr<const IniFile> IniFile::Load(std::string_view path) {
  auto file = Find(path);
  return file ? file : std::make_shared<IniFile>();
}

std::shared_ptr<const IniFile> IniFile::Find(std::string_view path) {
  // A file that is kept unchanged is there, and need not be looked at a second time.
  if (auto kept = KeptFromFile<IniFile>(path)) return kept;
  if (!FileExists(path)) return nullptr;
  return CachedFromFile<IniFile>(path,
                                 [](SourceFile& file) { return std::make_shared<IniFile>(DecodeText(file.content)); });
}

void IniFile::Save(std::string_view path, WriteOptions options) const {
  options.durable = true;
  WriteFile(path, EncodeText(Text()), options);
}

std::string IniFile::Text() const {
  std::string text;
  for (const std::string& line : preamble_) text.append(line).append(line_end_);
  for (const Section& section : sections_) {
    text += Concat("[", section.name, "]", line_end_);
    for (const Line& line : section.lines) text.append(line.text).append(line_end_);
  }
  return text;
}

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> names;
  names.reserve(sections_.size());
  for (const Section& section : sections_) names.push_back(section.name);
  return names;
}

std::vector<IniFile::Entry> IniFile::Entries(std::string_view section) const {
  std::vector<Entry> entries;
  if (const Section* found = FindSection(section)) {
    for (const Line& line : found->lines) {
      if (!line.key.empty()) entries.emplace_back(line.key, line.value);
    }
  }
  return entries;
}

bool IniFile::HasSection(std::string_view section) const { return FindSection(section) != nullptr; }

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
  const Section* found = FindSection(section);
  if (found == nullptr) return std::nullopt;
  const auto line = FindKey(found->lines, key);
  if (line == found->lines.end()) return std::nullopt;
  return line->value;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const {
  return Find(section, key).value_or(std::string(fallback));
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int fallback) const {
  return TryStrToInt(ReadString(section, key)).value_or(fallback);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  std::vector<Line>& lines = SectionToEdit(OnOneLine(section)).lines;
  const std::string name = OnOneLine(key);
  auto line = FindKey(lines, name);
  if (line == lines.end()) {
    while (line != lines.begin() && TrimView(std::prev(line)->text).empty()) --line;
    line = lines.insert(line, {.key = name});
  }
  line->value = OnOneLine(value);
  line->text = Concat(line->key, "=", Protected(line->value));
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteInteger(section, key, value ? 1 : 0);
}

void IniFile::EraseSection(std::string_view section) {
  std::erase_if(sections_, [&](const Section& candidate) { return SameText(candidate.name, section); });
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
  const auto found = std::ranges::find_if(sections_, [&](const Section& each) { return SameText(each.name, name); });
  return found == sections_.end() ? nullptr : &*found;
}

IniFile::Section& IniFile::SectionToEdit(std::string_view name) {
  if (const Section* found = FindSection(name)) return sections_[found - sections_.data()];
  return sections_.emplace_back(Section{.name = std::string(name)});
}

}  // namespace kmr::platform
