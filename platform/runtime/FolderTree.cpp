#include "platform/runtime/FolderTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/System.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

[[noreturn]] void Fail(std::string_view action, std::string_view path) {
  throw EInOutError(Fmt("Não foi possível %s \"%s\": %s", action, path, SystemErrorText(errno)));
}

std::string Joined(const std::string& folder, std::string_view name) {
  return folder.empty() ? std::string(name) : Concat(folder, "/", name);
}

}  // namespace

// The folder itself is the caller's, and may be reached by a link.
FolderTree::FolderTree(std::string_view folder)
    : root_(open(ResolvePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (!root_) Fail("abrir a pasta", folder);
}

// A folder on the way down. Only the folder being listed is open: the walk climbs back by "..", and makes sure that it
// reaches the folder that it came from, so that no depth runs out of descriptors.
struct FolderTree::Level {
  std::string path;
  std::vector<std::string> subfolders;  // sorted
  std::size_t next = 0;
  dev_t device = 0;
  ino_t inode = 0;
};

// Depth first without recursion, since an archive may nest folders many thousands deep.
std::vector<std::string> FolderTree::Files(std::string_view mask) const {
  std::vector<std::string> files;
  std::vector<Level> levels(1);
  Descriptor current(openat(root_.Number(), ".", kFolderFlags));
  if (!current) Fail("abrir a pasta", ".");
  List(current, levels.back(), mask, files);
  while (true) {
    Level& level = levels.back();
    if (level.next < level.subfolders.size()) {
      const std::string& name = level.subfolders[level.next++];
      std::string path = Joined(level.path, name);
      current = Descriptor(openat(current.Number(), name.c_str(), kFolderFlags));
      if (!current) Fail("abrir a pasta", path);
      levels.push_back({.path = std::move(path)});
      List(current, levels.back(), mask, files);
      continue;
    }
    levels.pop_back();
    if (levels.empty()) return files;
    current = Descriptor(openat(current.Number(), "..", kFolderFlags));
    struct stat status {};
    if (!current || fstat(current.Number(), &status) != 0 || status.st_dev != levels.back().device ||
        status.st_ino != levels.back().inode) {
      Fail("voltar à pasta", levels.back().path.empty() ? "." : levels.back().path);
    }
  }
}

void FolderTree::List(const Descriptor& folder, Level& level, std::string_view mask,
                      std::vector<std::string>& files) const {
  const std::string_view shown = level.path.empty() ? std::string_view(".") : std::string_view(level.path);
  struct stat own {};
  if (fstat(folder.Number(), &own) != 0) Fail("examinar a pasta", shown);
  level.device = own.st_dev;
  level.inode = own.st_ino;
  const int listed = openat(folder.Number(), ".", kFolderFlags);
  DIR* const listing = listed < 0 ? nullptr : fdopendir(listed);
  if (!listing) {
    if (listed >= 0) close(listed);
    Fail("listar a pasta", shown);
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat status {};
    if (fstatat(dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(status.st_mode)) {
      level.subfolders.emplace_back(name);
    } else if (S_ISREG(status.st_mode) && MatchesMask(name, mask)) {
      names.emplace_back(name);
    }
  }
  closedir(listing);
  std::ranges::sort(names);
  std::ranges::sort(level.subfolders);
  for (const std::string& name : names) files.push_back(Joined(level.path, name));
}

Descriptor FolderTree::OpenFile(std::string_view path) const {
  const std::vector<std::string_view> names = Split(path, "/");
  // A file of the folder itself is opened through the folder's own descriptor.
  Descriptor folder(-1);
  for (std::size_t level = 0; level + 1 < names.size(); ++level) {
    folder = Descriptor(
        openat(level == 0 ? root_.Number() : folder.Number(), std::string(names[level]).c_str(), kFolderFlags));
    if (!folder) Fail("abrir a pasta do arquivo", path);
  }
  const int parent = names.size() > 1 ? folder.Number() : root_.Number();
  Descriptor file(openat(parent, std::string(names.back()).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file) Fail("abrir o arquivo", path);
  return file;
}

std::string FolderTree::Read(std::string_view path) const {
  return *ReadOpenFile(OpenFile(path).Number(), path, kNotFound);
}

std::optional<std::string> FolderTree::Read(std::string_view path,
                                            const std::function<bool(std::int64_t)>& admits) const {
  const Descriptor file = OpenFile(path);
  struct stat status {};
  if (fstat(file.Number(), &status) != 0) Fail("examinar o arquivo", path);
  if (!admits(status.st_size)) return std::nullopt;
  return *ReadOpenFile(file.Number(), path, kNotFound);
}

}  // namespace kmr::platform
