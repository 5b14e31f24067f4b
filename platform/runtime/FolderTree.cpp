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

FolderTree::FolderTree(std::string_view folder)
    : root_(open(WithoutTrailingSeparator(ResolvePath(folder)).c_str(), kFolderFlags)) {
  if (!root_) Fail("abrir a pasta", folder);
}

std::vector<std::string> FolderTree::Files(std::string_view mask) const {
  std::vector<std::string> files;
  Walk(root_, "", mask, files);
  return files;
}

// One descriptor stays open for each folder on the way down, and each folder's listing is closed before its
// subfolders are walked.
void FolderTree::Walk(const Descriptor& folder, const std::string& path, std::string_view mask,
                      std::vector<std::string>& files) const {
  std::vector<std::string> names, subfolders;
  {
    const int listed = openat(folder.Number(), ".", kFolderFlags);
    DIR* const listing = listed < 0 ? nullptr : fdopendir(listed);
    if (!listing) {
      if (listed >= 0) close(listed);
      Fail("listar a pasta", path.empty() ? "." : path);
    }
    while (const dirent* entry = readdir(listing)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      struct stat status {};
      if (fstatat(dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISDIR(status.st_mode)) {
        subfolders.emplace_back(name);
      } else if (S_ISREG(status.st_mode) && MatchesMask(name, mask)) {
        names.emplace_back(name);
      }
    }
    closedir(listing);
  }
  std::ranges::sort(names);
  std::ranges::sort(subfolders);
  for (const std::string& name : names) files.push_back(Joined(path, name));
  for (const std::string& name : subfolders) {
    const std::string subpath = Joined(path, name);
    const Descriptor subfolder(openat(folder.Number(), name.c_str(), kFolderFlags));
    if (!subfolder) Fail("abrir a pasta", subpath);
    Walk(subfolder, subpath, mask, files);
  }
}

Descriptor FolderTree::OpenFile(std::string_view path) const {
  const std::vector<std::string_view> names = Split(path, "/");
  Descriptor folder(openat(root_.Number(), ".", kFolderFlags));
  for (std::size_t level = 0; level + 1 < names.size() && folder; ++level) {
    folder = Descriptor(openat(folder.Number(), std::string(names[level]).c_str(), kFolderFlags));
  }
  if (!folder) Fail("abrir a pasta do arquivo", path);
  Descriptor file(openat(folder.Number(), std::string(names.back()).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file) Fail("abrir o arquivo", path);
  return file;
}

std::int64_t FolderTree::Size(std::string_view path) const {
  struct stat status {};
  if (fstat(OpenFile(path).Number(), &status) != 0) Fail("examinar o arquivo", path);
  return status.st_size;
}

std::string FolderTree::Read(std::string_view path) const {
  return *ReadOpenFile(OpenFile(path).Number(), path, kNotFound);
}

}  // namespace kmr::platform
