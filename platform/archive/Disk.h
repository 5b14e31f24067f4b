#pragma once

// The file operations of unpacking. Unlike those of Files.h, they take a member's name exactly as it is spelt and
// follow no link on the way to it. A failure throws EInOutError.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Descriptor.h"
#include "platform/runtime/Exception.h"

namespace kmr::platform {

KMR_EXCEPTION(EFileWriteError, EInOutError);  // the file was created, but could not be filled

// Up to `count` bytes from `offset`.
std::string ReadFileSlice(std::string_view path, std::int64_t offset, std::size_t count);

// Answers false, and changes nothing, when `to` exists.
bool RenameUnlessTaken(std::string_view from, std::string_view to);

// The names on the way to a member, without "." and empty ones. Nothing when the member's name is absolute or has
// a "..".
using MemberPath = std::vector<std::string>;
std::optional<MemberPath> SplitMemberName(std::string_view name);

// The folder into which an archive is unpacked; it is created when missing.
class TargetFolder {
 public:
  using Sink = std::function<void(std::string_view)>;

  explicit TargetFolder(std::string_view path);

  void AddFolder(const MemberPath& path);

  // Makes or replaces a file with what `produce` hands to its sink. After a failure the old file is still there.
  void AddFile(const MemberPath& path, const std::function<void(const Sink&)>& produce);

  // How many folders were made, those that only lie on the way to a member included.
  int FoldersMade() const { return folders_made_; }

 private:
  // The descriptor of the folder that the first `depth` names lead to, for the caller to close.
  int OpenFolder(const MemberPath& path, std::size_t depth);

  Descriptor root_;
  int folders_made_ = 0;
};

}  // namespace kmr::platform
