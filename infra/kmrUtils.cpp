#include "infra/kmrUtils.h"

#include <filesystem>

#include "infra/kmrCachedStrings.h"
#include "infra/kmrException.h"
#include "infra/kmrRede.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"

namespace kmr {

using namespace platform;

namespace {

// The one rule of every text read here. A mark stays, as the XML parser reads it.
std::string AnsiUnlessUtf8(std::string_view bytes) {
  return IsValidUtf8(bytes) ? std::string(bytes) : AnsiToUtf8(bytes);
}

}  // namespace

std::string GetWorkingDirectory() {
  std::string folder = HostFolder();
  if (!IsDirectory(folder)) {
    throw EkmrDirNotFoundException(Fmt("Não foi possível encontrar o Diretório Atual: %s", folder));
  }
  return folder;
}

void EnsureTrailingBackslash(std::string& path) {
  if (!path.empty() && !IsPathSeparator(path.back())) path += '\\';
}

std::string ExpandWorkingPath(std::string_view path) {
  std::string result = Concat(path.starts_with('/') ? "" : GetWorkingDirectory(), path);
  if (!FileExists(result) && !DirectoryExists(result)) result = path;
  if (DirectoryExists(result)) EnsureTrailingBackslash(result);
  return result;
}

bool IsDirectory(std::string_view path) {
  if (DirectoryExists(path)) return true;
  std::error_code error;
  const bool unknown = !status_known(std::filesystem::symlink_status(ResolvePath(path), error));
  return unknown && error != std::errc::filename_too_long;
}

std::string LoadTextFile(std::string_view file_name) {
  WaitUntilUnlocked(file_name);
  return AnsiUnlessUtf8(ReadFile(file_name));
}

void SaveTextFile(std::string_view text, std::string_view file_name) {
  WaitUntilUnlocked(file_name);
  TkmrStringList(text).SaveToFile(file_name);
}

void AppendLineToFile(std::string_view line, std::string_view file_name) { AppendToExceptionLog(line, file_name); }

std::string LoadFileAsString(std::string_view file_name, bool strip_bom) {
  const std::string bytes = ReadFile(file_name);
  return AnsiUnlessUtf8(strip_bom ? WithoutBom(bytes) : bytes);
}

std::string LoadFileCached(std::string_view file_name, bool strip_bom, bool use_cache) {
  const auto load = [&] { return LoadFileAsString(file_name, strip_bom); };
  return use_cache ? CachedStrings().LoadOrAdd(file_name, load) : load();
}

std::size_t WidePos(std::string_view search, std::string_view text) { return Pos(search, text); }

std::int32_t DateTimeToUnixSeconds(TDateTime value) {
  return static_cast<std::int32_t>(Round((value - kUnixEpoch) * kSecondsPerDay));
}

std::string EncodeBase64Utf16(std::string_view text) { return EncodeBase64(Utf8ToUtf16Le(text)); }
std::string DecodeBase64Utf16(std::string_view base64) { return Utf16LeToUtf8(DecodeBase64(base64)); }

void TkmrStringStream::Add(std::string_view item) {
  bytes_ += EncodeText(item) + '\r';
  ++count_;
}

std::string TkmrStringStream::DataString() const { return AnsiUnlessUtf8(bytes_); }

void TkmrStringStream::LoadFromFile(std::string_view file_name) { bytes_ += ReadFile(file_name); }

std::string TkmrStringStream::Items(int index) const {
  auto items = Split(bytes_, "\r");
  items.pop_back();
  return index >= 0 && std::cmp_less(index, items.size()) ? AnsiUnlessUtf8(items[index]) : "";
}

void TkmrStringList::LoadFromFile(std::string_view file_name) {
  EnsureNetworkDrive();
  SetText(ReadTextFile(file_name));
}

void TkmrStringList::SaveToFile(std::string_view file_name) const {
  EnsureNetworkDrive();
  WriteFile(file_name, EncodeText(Text()));
}

void TkmrStringParse::SetText(std::string_view text) {
  text_ = text;
  if (RightStr(text, 1) != Delimiter) text_ += Delimiter;
}

int TkmrStringParse::Count() const {
  if (Delimiter.empty()) return 0;
  int count = 0;
  for (std::size_t at = text_.find(Delimiter); at != kNotFound; at = text_.find(Delimiter, at + 1)) ++count;
  return count;
}

std::string TkmrStringParse::Parse(std::string_view delimiter, std::string_view text, int position) {
  if (delimiter.empty() || position < 1) return "";
  const auto tokens = Split(text, delimiter);
  return std::cmp_less_equal(position, tokens.size()) ? std::string(tokens[position - 1]) : "";
}

}  // namespace kmr
