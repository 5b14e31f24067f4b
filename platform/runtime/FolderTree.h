#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Descriptor.h"

namespace kmr::platform {

// The files beneath a folder, reached through descriptors of the folders on their way, so that neither the depth of a
// file nor the length of its path limits the walk. No link beneath the folder is followed: a linked file or folder is
// left out, since it could lead outside the folder. Paths are relative to the folder, with "/" between names. A failure
// throws EInOutError, naming the path.
class FolderTree {
 public:
  explicit FolderTree(std::string_view folder);

  // The regular files whose names match the mask (see MatchesMask): those of a folder, sorted, before those of its
  // subfolders, which are walked in the order of their names.
  std::vector<std::string> Files(std::string_view mask) const;

  std::string Read(std::string_view path) const;
  // The same, or nothing when `admits` refuses the file's size in bytes, and the file is not read.
  std::optional<std::string> Read(std::string_view path, const std::function<bool(std::int64_t)>& admits) const;

 private:
  struct Level;
  // Appends the matching files of the level's folder, and notes its subfolders.
  void List(const Descriptor& folder, Level& level, std::string_view mask, std::vector<std::string>& files) const;
  Descriptor OpenFile(std::string_view path) const;

  Descriptor root_;
};

}  // namespace kmr::platform
