#include "service/plugin/kmrPluginConfig.h"

#include "infra/kmrBoxException.h"
#include "platform/crypto/Secrets.h"
#include "platform/runtime/Cache.h"
#include "platform/runtime/CommaText.h"
#include "platform/runtime/Paths.h"

namespace kmr::service {

using namespace platform;

StringList ParseDescriptor(std::string_view descriptor) { return ParseCommaText(descriptor, Blanks::kBelongToItem); }

void TkmrPluginConfig::Setup() { PluginsDir = CurrentFolder() + "Plugins/"; }

namespace {

std::string FileOfPlugin(std::string_view folder) { return JoinPath(folder, "config.ini"); }

}  // namespace

std::string TkmrPluginConfig::PluginFilePath() const {
  const std::string folder = JoinPath(PluginsDir, PluginName);
  std::string file = FileOfPlugin(folder);
  if (!FileExists(file)) {
    ForceDirectories(folder);
    CreateDefaultFile(file);
  }
  return file;
}

void TkmrPluginConfig::CreateDefaultFile(std::string_view file_name) const {
  StringList headers;
  for (const std::string& descriptor : Dictionary) {
    const std::string header = Format("[%s]", ParseDescriptor(descriptor).Value("Section"));
    if (header != "[]" && headers.IndexOf(header) < 0) headers.Add(header);
  }
  WriteNewFile(file_name, headers.Text(), {.owner_only = true});
}

std::shared_ptr<const IniFile> TkmrPluginConfig::LoadFile() const {
  // The file is made only when it is missing, and one that is kept unchanged is there.
  if (auto kept = KeptFromFile<IniFile>(FileOfPlugin(JoinPath(PluginsDir, PluginName)))) return kept;
  return IniFile::Load(PluginFilePath());
}

void TkmrPluginConfig::EditFile(const std::function<void(IniFile&)>& edit) {
  IniFile file = *LoadFile();
  edit(file);
  file.Save(PluginFilePath(), {.owner_only = true});
}

// Empty for an undeclared key.
std::string TkmrPluginConfig::SectionOf(std::string_view key) const {
  const std::string* descriptor = Dictionary.TryGetValue(key);
  if (!descriptor) return "";
  std::string section = ParseDescriptor(*descriptor).Value("Section");
  if (section.empty()) throw EqbPluginConfigException("Seção não encontrada");
  return section;
}

std::string TkmrPluginConfig::ProblemWith(std::string_view /*key*/, std::string_view /*value*/) const { return {}; }

bool TkmrPluginConfig::IsSecret(std::string_view key) const {
  const std::string* descriptor = Dictionary.TryGetValue(key);
  return descriptor && SameText(ParseDescriptor(*descriptor).Value("Kind"), "PASSWORD");
}

std::string TkmrPluginConfig::StringIn(const IniFile& file, std::string_view key) const {
  const std::string stored = file.ReadString(SectionOf(key), key);
  return IsStoredSecret(stored) && IsSecret(key) ? DecryptSecret(stored) : stored;
}

int TkmrPluginConfig::ReadInteger(std::string_view key) const {
  return LoadFile()->ReadInteger(SectionOf(key), key, -1);
}

bool TkmrPluginConfig::ReadBool(std::string_view key) const { return LoadFile()->ReadBool(SectionOf(key), key, false); }

void TkmrPluginConfig::WriteString(std::string_view key, std::string_view value) {
  const std::string section = SectionOf(key);
  if (section.empty()) return;
  EditFile([&](IniFile& file) { file.WriteString(section, key, IsSecret(key) ? EncryptSecret(value) : value); });
}

void TkmrPluginConfig::WriteInteger(std::string_view key, int value) { WriteString(key, std::to_string(value)); }
void TkmrPluginConfig::WriteBool(std::string_view key, bool value) { WriteInteger(key, value ? 1 : 0); }

void TkmrPluginConfig::ReadProduct(TqbProduct& product) const {
  for (const auto& element : product.ElementList) element->SetAsString(ReadString(element->Name()));
}

void TkmrPluginConfig::WriteProduct(const TqbProduct& product) {
  for (const auto& element : product.ElementList) WriteString(element->Name(), element->AsString());
}

StringList TkmrPluginConfig::ReadSection(std::string_view section) const {
  StringList lines;
  for (const auto& [key, value] : LoadFile()->Entries(section)) lines.Add(Concat(key, "=", value));
  return lines;
}

// A secret needs no delimiter, and may hold one by chance.

std::string TkmrPluginCfgDelimited::StringIn(const IniFile& file, std::string_view key) const {
  const std::string value = TkmrPluginConfig::StringIn(file, key);
  return ContainsText(value, LineDelimiter) && !IsSecret(key) ? ReplaceAllText(value, LineDelimiter, kCrLf) : value;
}

void TkmrPluginCfgDelimited::WriteString(std::string_view key, std::string_view value) {
  TkmrPluginConfig::WriteString(key, IsSecret(key) ? value : ReplaceAll(value, kCrLf, LineDelimiter));
}

}  // namespace kmr::service
