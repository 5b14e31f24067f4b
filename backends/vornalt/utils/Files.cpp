/*
 * Resolves paths against the host program's folder, reads and writes text files, and builds and
 * writes the request and reply logs. Log ties these together: it picks a name, expands the folder,
 * creates it, writes, and then notifies the callbacks. GetLogFileName keeps the only shared state,
 * a counter and a random mark that last as long as the process.
 */
#include "platform/runtime/Files.h"

#include <atomic>

#include "backends/vornalt/kmrVornaltUtils.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/System.h"
#include "platform/runtime/Text.h"

namespace kmr::vornalt {

using namespace platform;

namespace {

// Identifiers come from callers and from replies, and must neither steer a path nor make it too long.
std::string NamePiece(std::string_view text) {
  constexpr int kLongest = 80;
  std::string piece = RemoveChars(text, "/\\:");
  // Blanks go before the cut, so they don't use up the length limit.
  std::erase_if(piece, IsBlank);
  return LeftStr(piece, kLongest);
}

void CreateFolderOf(std::string_view file_name) {
  const std::string folder = ExtractFilePath(file_name);
  // A bare file name has no folder part, hence nothing to create.
  if (!folder.empty()) ForceDirectories(folder);
}

}  // namespace

std::string TkmrVornaltUtils::ExpandPath(std::string_view path) {
  const bool rooted = !path.empty() && IsPathSeparator(path.front());
  const std::string full = ExpandFileName(rooted ? std::string(path) : Concat(HostFolder(), path));
  // An empty path gives the host folder itself with a final separator. The separator is put back
  // after expanding, so "logs/" still ends in one.
  return path.empty() || IsPathSeparator(path.back()) ? WithTrailingSeparator(full) : full;
}

std::string TkmrVornaltUtils::FixSlash(std::string_view folder) { return WithTrailingSeparator(folder); }

std::string TkmrVornaltUtils::GetSpecialDirectories(int kind) {
  if (kind != kTemporaryFolder) throw EVornaltError(Fmt("Pasta especial desconhecida: %d.", kind));
  return SystemTempFolder();
}

std::string TkmrVornaltUtils::LoadFromFile(std::string_view file_name) { return ReadTextFile(file_name); }

void TkmrVornaltUtils::SaveToFile(std::string_view content, std::string_view file_name) {
  WriteFile(file_name, content);
}

void TkmrVornaltUtils::AppendToFile(std::string_view content, std::string_view file_name) {
  CreateFolderOf(file_name);
  AppendFile(file_name, Concat(content, kCrLf));
}

std::string TkmrVornaltUtils::GetLogFileName(std::string_view suffix, std::string_view id) {
  // The counter tells apart, and keeps in order, this process's names; the random mark those of other processes.
  static std::atomic<unsigned> counter;
  static const std::string mark = EncodeHex(RandomBytes(3));
  const std::string name = NamePiece(id);
  // An id of "35" and the suffix "env" give "35-", 17 digits of time, "-", six hex digits of mark,
  // "000001" on the first call, and "-env.xml". An id left empty by NamePiece also loses its
  // hyphen.
  return Format("%s%s%s-%s%.6d-%s.xml", name, name.empty() ? "" : "-", FormatDateTime("yyyymmddhhnnsszzz", Now()), mark,
                ++counter, NamePiece(suffix));
}

void TkmrVornaltUtils::Log(std::string_view content, std::string_view suffix, std::string_view id,
                           std::string_view file_name, std::string_view folder) const {
  // Only the last part of a given name is used, so a folder inside `file_name` doesn't redirect
  // the log away from `folder`.
  const std::string name = file_name.empty() ? GetLogFileName(suffix, id) : ExtractFileName(file_name);
  if (SaveLogToFile) {
    const std::string path = JoinPath(ExpandPath(folder), name);
    CreateFolderOf(path);
    WriteFile(path, content);
    if (OnLog) OnLog(suffix, id, path);
  }
  if (OnLogContent) OnLogContent(suffix, id, name, content);
}

}  // namespace kmr::vornalt
