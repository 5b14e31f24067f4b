/*
 * Puts an archive's members on disk below one root folder, and reads and renames files for its
 * callers. SplitMemberName turns a stored name into plain pieces; TargetFolder then goes down from
 * its root one piece at a time, each opened relative to the descriptor before it. Since no step
 * below the root follows a link, a link already lying in the folder cannot lead a member
 * elsewhere.
 */
#include "platform/archive/Disk.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <system_error>

#include "platform/runtime/Files.h"
#include "platform/runtime/Finally.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/System.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kFolderMode = 0777;
constexpr mode_t kFileMode = 0666;

template <class E = EInOutError>
[[noreturn]] void Fail(std::string_view action, std::string_view name) {
  // Reads errno, so nothing that may change it can stand between the failed call and this one.
  throw E(Fmt("Não foi possível %s \"%s\": %s", action, name, SystemErrorText(errno)));
}

int OpenRoot(std::string_view path) {
  ForceDirectories(path);
  // With a trailing slash the system would follow a link here in spite of O_NOFOLLOW.
  const int root = open(WithoutTrailingSeparator(ResolvePath(path)).c_str(), kFolderFlags);
  if (root < 0) Fail("abrir a pasta", path);
  return root;
}

}  // namespace

std::string ReadFileSlice(std::string_view path, std::int64_t offset, std::size_t count) {
  const Descriptor file(open(ResolvePath(path).c_str(), O_RDONLY | O_CLOEXEC));
  std::string bytes(count, '\0');
  const ssize_t size = file ? pread(file.Number(), bytes.data(), count, offset) : -1;
  if (size < 0) Fail("ler o arquivo", path);
  bytes.resize(size);
  return bytes;
}

bool RenameUnlessTaken(std::string_view from, std::string_view to) {
  const std::string source = ResolvePath(from);
  // link fails with EEXIST when the name is taken, in one step, where rename would replace that
  // file.
  if (link(source.c_str(), ResolvePath(to).c_str()) != 0) {
    if (errno != EEXIST) Fail("renomear o arquivo", from);
    return false;
  }
  unlink(source.c_str());
  return true;
}

std::optional<MemberPath> SplitMemberName(std::string_view name) {
  const std::string slashed = ReplaceAll(name, "\\", "/");
  // "C:x" has no leading slash, but is still bound to a drive.
  const bool has_drive = slashed.size() >= 2 && IsLetter(slashed[0]) && slashed[1] == ':';
  if (slashed.starts_with('/') || has_drive) return std::nullopt;
  MemberPath path;
  for (const std::string_view piece : Split(slashed, "/")) {
    if (piece == "..") return std::nullopt;
    if (!piece.empty() && piece != ".") path.emplace_back(piece);
  }
  return path;
}

TargetFolder::TargetFolder(std::string_view path) : root_(OpenRoot(path)) {}

void TargetFolder::AddFolder(const MemberPath& path) { const Descriptor folder(OpenFolder(path, path.size())); }

void TargetFolder::AddFile(const MemberPath& path, const std::function<void(const Sink&)>& produce) {
  if (path.empty()) throw EInOutError("Não é possível criar um arquivo sem nome.");
  const std::string& name = path.back();
  const Descriptor folder(OpenFolder(path, path.size() - 1));
  // A name not yet taken is written where it stays. One that is, by a file, a link or anything else, is replaced
  // whole by a draft renamed over it, so that a member that fails leaves what was there.
  constexpr int kNewFile = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  std::string draft;
  Descriptor file(openat(folder.Number(), name.c_str(), kNewFile, kFileMode));
  if (!file && errno == EEXIST) {
    draft = Concat(".", NewGuid(), ".tmp");
    file = Descriptor(openat(folder.Number(), draft.c_str(), kNewFile, kFileMode));
  }
  if (!file) Fail("criar o arquivo", name);
  const std::string& written = draft.empty() ? name : draft;
  bool whole = false;
  // Declared after `folder`, whose descriptor is therefore still open when this runs; a throw from
  // `produce` leaves no partial file.
  const Finally remove_unfinished([&] {
    if (!whole) unlinkat(folder.Number(), written.c_str(), 0);
  });
  produce([&](std::string_view bytes) {
    if (write(file.Number(), bytes.data(), bytes.size()) != std::ssize(bytes)) Fail<EFileWriteError>("gravar", name);
  });
  // Some file systems tell of a failed write only on closing, so this comes before the rename.
  if (!file.Close()) Fail<EFileCloseError>("fechar o arquivo", name);
  if (!draft.empty() && renameat(folder.Number(), draft.c_str(), folder.Number(), name.c_str()) != 0)
    Fail("criar o arquivo", name);
  whole = true;
}

int TargetFolder::OpenFolder(const MemberPath& path, std::size_t depth) {
  // A second descriptor of the root, so that closing the result, even at depth 0, leaves root_
  // open.
  int current = openat(root_.Number(), ".", kFolderFlags);
  for (std::size_t level = 0; level < depth; ++level) {
    const Descriptor parent(current);
    // A failure is passed over, as the folder may exist already; the openat below settles whether
    // it is usable.
    if (mkdirat(parent.Number(), path[level].c_str(), kFolderMode) == 0) ++folders_made_;
    current = openat(parent.Number(), path[level].c_str(), kFolderFlags);
    if (current < 0) Fail("criar a pasta", path[level]);
  }
  return current;
}

}  // namespace kmr::platform
