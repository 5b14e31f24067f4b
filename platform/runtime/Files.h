#pragma once

// Files and folders, by path texts as Paths.h describes them. Contents are bytes; Encoding.h converts them.
// A failure throws EInOutError with the path and the cause.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/Descriptor.h"
#include "platform/runtime/Exception.h"

namespace kmr::platform {

KMR_EXCEPTION(EFileCloseError, EInOutError);  // an append was written, but closing the file failed

// Neither throws, and both answer at once for a text that cannot be a path, such as a whole document.
bool FileExists(std::string_view path);
bool DirectoryExists(std::string_view path);

// What tells one content of a file from another without reading it: the file, its size and the time of its last
// change of content or status, to the nanosecond. All zero, but for a size of -1, for a file that cannot be reached.
// File times come from a coarse clock, so a file changed this recently can change again and keep its stamp: until
// then a stamp is not settled, and tells nothing alone.
inline constexpr std::chrono::nanoseconds kSettlingTime = std::chrono::milliseconds(50);
struct FileStamp {
  explicit FileStamp(std::string_view path);
  FileStamp() = default;

  bool operator==(const FileStamp&) const = default;
  bool IsSettled() const;

  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = -1;
  std::chrono::nanoseconds changed{};
};

std::int64_t FileSize(std::string_view path);
TDateTime FileModified(std::string_view path);

std::string ReadFile(std::string_view path);

// The same, or nothing when the file holds more than `most` bytes: a larger file is not read at all, and a pipe or a
// device only until it gives more.
std::optional<std::string> ReadFile(std::string_view path, std::size_t most);

// The same of a file that is open already, such as the standard input (0); `name` stands for it in a failure.
std::optional<std::string> ReadOpenFile(int descriptor, std::string_view name, std::size_t most);

// DecodeText of the content.
std::string ReadTextFile(std::string_view path);

struct WriteOptions {
  bool owner_only = false;  // mode 0600; otherwise a replaced file keeps its mode
  bool durable = false;     // on the disk before the call returns
};

// Writes beside the file and renames, so that a reader or a crash sees the old content or the new, never a mix.
// The folder must exist. A link keeps leading to the file, and a device or a pipe is simply written to.
void WriteFile(std::string_view path, std::string_view bytes, WriteOptions options = {});

// The same, but leaves an existing file alone and answers false.
bool WriteNewFile(std::string_view path, std::string_view bytes, WriteOptions options = {});

// Creates a missing file, but no folder. Appends of several threads or processes do not interleave.
void AppendFile(std::string_view path, std::string_view bytes);

// The same for an entry of a log, in one write. A log stays open from its first entry until the process ends, so an
// entry costs no open; of the logs kept open (at most kLogsKeptOpen) the least recently used is closed first. A log
// that was removed or renamed meanwhile is created anew, and a forked child opens its logs for itself.
//
// A log is bounded: an entry that would take it past kLogBytes, or past the process's limit of file size, first renames
// it to its name with ".1" (replacing the one renamed before) and begins it anew, so that a log and the one before it
// take at most twice the bound. An entry larger than the limit itself fails, unwritten, as would any write past it.
inline constexpr std::size_t kLogsKeptOpen = 32;
inline constexpr std::size_t kLogBytes = 16 << 20;
void AppendLogEntry(std::string_view path, std::string_view bytes);

// Both replace an existing target.
void CopyFile(std::string_view from, std::string_view to);
void RenameFile(std::string_view from, std::string_view to);

// Whether a file was deleted; never throws.
bool DeleteFile(std::string_view path);

// Creates the folder and its missing parents.
void ForceDirectories(std::string_view path);

// Deletes a folder with all that it holds, following no links. A missing folder is no failure.
void DeleteTree(std::string_view path);

// The sorted names of a folder's files, or of its subfolders without links, or of its links to folders. A missing
// folder has none.
std::vector<std::string> ListFiles(std::string_view folder, std::string_view mask = "*");
std::vector<std::string> ListFolders(std::string_view folder);
std::vector<std::string> ListFolderLinks(std::string_view folder);
// The sorted names of a folder's links that match the mask and lead to nothing.
std::vector<std::string> ListBrokenLinks(std::string_view folder, std::string_view mask = "*");

// Whether someone holds an exclusive flock on the file. A missing or read-only file is not locked.
bool IsFileLocked(std::string_view path);

// Returns once the file is not locked, or throws after `limit`.
void WaitUntilUnlocked(std::string_view path, std::chrono::milliseconds limit = std::chrono::seconds(30));

// An exclusive flock on a file, which it creates when missing. Other holders are other processes and other objects of
// this one alike, and the system lets go of the lock when its process ends, however it ends. So a lock file that
// exists but that nobody holds was left by one that died.
class FileLock {
 public:
  // Waits while another holds it, and throws EInOutError after `limit`.
  static FileLock Lock(std::string_view path, std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Nothing when another holds it.
  static std::optional<FileLock> TryLock(std::string_view path);

  FileLock(FileLock&&) = default;
  FileLock& operator=(FileLock&&) = delete;
  ~FileLock();

  const std::string& Path() const { return path_; }
  // What the holders wrote into the file, which they alone may change.
  std::string Read() const;
  // Replaces it, on the disk before the call returns.
  void Write(std::string_view bytes) const;
  // Deletes the file when this object lets go, so that it leaves nothing behind.
  void DeleteWhenReleased() { delete_ = true; }

 private:
  FileLock(std::string path, std::unique_ptr<Descriptor> file) : path_(std::move(path)), file_(std::move(file)) {}

  std::string path_;
  std::unique_ptr<Descriptor> file_;
  bool delete_ = false;
};

// A fresh private folder under an existing one, by default the system's temporary one, deleted with this object.
class TemporaryFolder {
 public:
  TemporaryFolder();
  explicit TemporaryFolder(std::string_view parent);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  // The folder, ending in "/", followed by `name`.
  std::string Path(std::string_view name = {}) const { return path_ + std::string(name); }

 private:
  std::string path_;
};

}  // namespace kmr::platform
