/*
 * Reads, writes, lists, locks and removes files, turning failed system calls into exceptions that
 * carry the path and the system's reason. New content goes into a draft beside the target, which
 * then takes the target's name by rename or link, so that others see the old file or the whole new
 * one. Devices, pipes, appended files and lock files are written in place instead. Log entries
 * pass through one process-wide set of open descriptors, guarded by a mutex, which also rotates
 * logs that reach their bound. FileLock rests on flock together with a check that the locked file
 * still bears its name.
 */
#include "platform/runtime/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>

#include "platform/runtime/Descriptor.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Finally.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/System.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

namespace fs = std::filesystem;

using Status = struct stat;

constexpr mode_t kOwnerOnly = 0600;
// The process's umask takes its bits away from this when a file is created.
constexpr mode_t kEveryone = 0666;

// The default cause reads errno at the moment of the call, so nothing that may change errno can
// stand between the failed system call and Fail.
[[noreturn]] void Fail(std::string_view action, std::string_view path,
                       std::error_code cause = {errno, std::generic_category()}) {
  throw EInOutError(
      Fmt("Não foi possível %s \"%s\": %s", action, Excerpt(path, kLongestQuotedPath),
          cause.category() == std::generic_category() ? SystemErrorText(cause.value()) : cause.message()));
}

// What `attempt` gives once it is something, trying again after each pause; throws after `limit`.
template <class Attempt>
auto WhileLocked(std::string_view path, std::chrono::milliseconds limit, std::chrono::milliseconds pause,
                 const Attempt& attempt) {
  // The steady clock keeps a change of the system time from stretching or cutting the wait.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    // Tries before it looks at the clock, so a limit of zero still gives one attempt. The wait may
    // overrun by up to one pause: with a limit of 250 ms and a pause of 100 the last try comes at
    // about 300.
    auto result = attempt();
    if (result) return result;
    if (std::chrono::steady_clock::now() >= deadline) {
      throw EInOutError(Fmt("O arquivo \"%s\" continua bloqueado por outro processo", path));
    }
    std::this_thread::sleep_for(pause);
  }
}

// Linux allows names that begin with "<" or hold a line break, but the queries built on this
// answer false for them without asking the system. ReadFile and WriteFile do not pass through
// here.
bool CanBePath(std::string_view text) {
  return !text.empty() && text.size() < PATH_MAX && text.front() != '<' &&
         text.find_first_of(std::string_view("\n\0", 2)) == kNotFound;
}

// The system would cut a name at a NUL and act on another file.
std::string Resolved(std::string_view path) {
  if (path.find('\0') != kNotFound) Fail("usar o caminho", path, std::make_error_code(std::errc::invalid_argument));
  return ResolvePath(path);
}

std::optional<Status> StatusOf(std::string_view path) {
  Status status{};
  // Set ahead for text refused on the next line, where no system call sets errno; RequiredStatusOf
  // then reports a missing file.
  errno = ENOENT;
  if (!CanBePath(path)) return std::nullopt;
  // Most paths are right as written, and resolving one would examine it a second time.
  if (path.find('\\') == std::string_view::npos && stat(std::string(path).c_str(), &status) == 0) return status;
  if (stat(ResolvePath(path).c_str(), &status) != 0) return std::nullopt;
  return status;
}

Status RequiredStatusOf(std::string_view path) {
  const auto status = StatusOf(path);
  // Relies on the errno that StatusOf leaves behind.
  if (!status) Fail("examinar o arquivo", path);
  return *status;
}

bool WriteAll(const Descriptor& file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(file.Number(), bytes.data(), bytes.size());
    // A write may take only part: if 4 of 10 bytes are written, the loop goes on with the other 6.
    // An interrupted call passes both tests and is repeated.
    if (written < 0 && errno != EINTR) return false;
    if (written > 0) bytes.remove_prefix(written);
  }
  return true;
}

// An unlink locks the folder against every other thread, even when it finds nothing to remove; a look does not.
bool Unlink(const std::string& path) {
  Status status{};
  // lstat looks at the link itself, so a broken link is found and removed as well.
  return lstat(path.c_str(), &status) == 0 && unlink(path.c_str()) == 0;
}

void SyncFolderOf(const std::string& path) {
  // Syncing a file does not make its directory entry durable; that takes a sync of the folder. The
  // added dot turns an empty folder part into the current folder. A failure here is not reported.
  const Descriptor folder(open((ExtractFilePath(path) + ".").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder) fsync(folder.Number());
}

// As far as we are allowed: only root can give a file away.
void KeepOwnerAndMode(const Descriptor& draft, const std::string& target, WriteOptions options) {
  Status old{};
  // With no old file to copy from, the draft keeps the mode it was opened with.
  if (stat(target.c_str(), &old) != 0) return;
  std::ignore = fchown(draft.Number(), old.st_uid, old.st_gid);
  // An owner-only draft stays so even when the file it replaces was open to others. The mask drops
  // the set-id and sticky bits.
  if (!options.owner_only) fchmod(draft.Number(), old.st_mode & 0777);
}

// The name that a rename must replace for `path` to show new content: that of the file behind any links. Nothing for a
// device or a pipe, which a rename would destroy.
std::optional<std::string> NameToReplace(const std::string& path) {
  Status status{};
  // Nothing to be followed under this name, so the name itself is the one to use.
  if (stat(path.c_str(), &status) != 0) return path;
  if (!S_ISREG(status.st_mode)) return std::nullopt;
  std::error_code error;
  // Renaming over a link would put a plain file in its place and leave the file behind it with the
  // old content.
  std::string name = fs::is_symlink(path, error) ? fs::canonical(path, error).native() : path;
  if (error) return std::nullopt;
  return name;
}

void WriteInPlace(const std::string& target, std::string_view bytes) {
  // There is no O_CREAT, as the target is known to exist. The write options have no effect on this
  // path, and a failure midway leaves a partial content.
  Descriptor file(open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (!file || !WriteAll(file, bytes) || !file.Close()) Fail("gravar o arquivo", target);
}

void FillDraft(const Descriptor& draft, const std::string& target, std::string_view bytes, WriteOptions options) {
  // Done before the first byte is written, so that new content of a private file is not readable
  // under a wider mode meanwhile.
  KeepOwnerAndMode(draft, target, options);
  // The sync has to come before the draft is published, or a crash could leave the new name with
  // incomplete data.
  if (!WriteAll(draft, bytes) || (options.durable && fsync(draft.Number()) != 0)) Fail("gravar o arquivo", target);
}

mode_t ModeOf(WriteOptions options) { return options.owner_only ? kOwnerOnly : kEveryone; }

// The file gets its name only once it is whole, so a killed process leaves nothing half-written. False where the file
// system has no unnamed files, or /proc is missing.
bool WriteDraftUnseen(const std::string& draft, const std::string& target, std::string_view bytes,
                      WriteOptions options) {
  // Opened in the target's own folder, because a link cannot cross file systems.
  Descriptor file(open((ExtractFilePath(target) + ".").c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, ModeOf(options)));
  if (!file) return false;
  FillDraft(file, target, bytes, options);
  // Linking through /proc needs no privilege, unlike linking a bare descriptor with AT_EMPTY_PATH.
  const std::string unnamed = Format("/proc/self/fd/%d", file.Number());
  if (linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, draft.c_str(), AT_SYMLINK_FOLLOW) != 0) return false;
  // The draft already has its name here; when closing fails, WriteThroughDraft removes it.
  if (!file.Close()) Fail("gravar o arquivo", target);
  return true;
}

void WriteDraftByName(const std::string& draft, const std::string& target, std::string_view bytes,
                      WriteOptions options) {
  // O_EXCL refuses a name that is taken, even by a link, so the draft cannot overwrite anything.
  Descriptor file(open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ModeOf(options)));
  if (!file) Fail("criar o arquivo", target);
  FillDraft(file, target, bytes, options);
  if (!file.Close()) Fail("gravar o arquivo", target);
}

// Writes a draft beside the target and lets `publish(draft, target)` put it in place.
template <class Publish>
bool WriteThroughDraft(const std::string& target, std::string_view bytes, WriteOptions options, Publish publish) {
  // The eight random bytes become 16 hex digits, which keeps concurrent writers of one target
  // apart. The draft shares the target's folder because rename and link work only within one file
  // system.
  const std::string draft = Concat(ExtractFilePath(target), ".", EncodeHex(RandomBytes(8)), ".tmp");
  // Set up before the draft exists, to cover a failure at any later step. After a rename there is
  // nothing left to remove; after a link this takes away the second name and the target stays.
  const Finally remove_draft([&] { Unlink(draft); });
  if (!WriteDraftUnseen(draft, target, bytes, options)) WriteDraftByName(draft, target, bytes, options);
  const bool published = publish(draft, target);
  // Only after publishing, since it is the new directory entry that must reach the disk.
  if (options.durable) SyncFolderOf(target);
  return published;
}

Descriptor OpenForAppending(const std::string& path) {
  // O_APPEND moves each write to the current end of the file, so writers in several processes do
  // not overwrite each other.
  return Descriptor(open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kEveryone));
}

// The logs of this process that stay open for appending, most recently used first.
class OpenLogs {
 public:
  // One lock for all: a write of one entry is short, and entries of one log must not interleave.
  void Append(const std::string& path, std::string_view bytes) {
    const std::lock_guard lock(mutex_);
    if (owner_ != getpid()) {
      // The parent's descriptors serve the parent; the child's copies are its own to close.
      kept_.clear();
      owner_ = getpid();
    }
    // Growing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process, so the log is
    // rotated before that point.
    const std::size_t bound = std::min(kLogBytes, FileSizeLimit());
    // Such an entry would not fit even into an empty log, and rotating would not help.
    if (bytes.size() > bound) Fail("gravar o arquivo", path, std::make_error_code(std::errc::file_too_large));
    // Points into kept_, so it is stale once Rotate has erased the entry and must be looked up
    // again.
    const Descriptor* file = &Find(path);
    Status written{};
    // With a bound of 100, a log of 90 bytes still takes an entry of 10, but one of 95 is rotated
    // first.
    if (fstat(file->Number(), &written) == 0 && static_cast<std::size_t>(written.st_size) + bytes.size() > bound) {
      Rotate(path, written);
      file = &Find(path);
    }
    if (!WriteAll(*file, bytes)) Fail("gravar o arquivo", path);
  }

 private:
  struct Log {
    std::string path;
    Descriptor file;
    // The state when the file was opened; its device and inode tell whether the path still names
    // the same file.
    Status opened;
  };

  static std::size_t FileSizeLimit() {
    rlimit limit{};
    // No limit is given as the largest size, so that the minimum in Append falls on kLogBytes.
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    return limit.rlim_cur;
  }

  // Renames the log that `written` describes, at the front of those kept, unless another process renamed it first: its
  // name must still be that of the file written. Whatever came in between goes on in the log renamed.
  void Rotate(const std::string& path, const Status& written) {
    Status named{};
    // If another process has already rotated, a second rename would push the fresh log over the
    // full one. The rename replaces any earlier ".1", so one old log is kept for a path.
    if (stat(path.c_str(), &named) == 0 && named.st_dev == written.st_dev && named.st_ino == written.st_ino &&
        rename(path.c_str(), (path + ".1").c_str()) != 0) {
      Fail("renomear o arquivo", path);
    }
    // Dropped whether or not the rename was made here, so that the next Find opens the file that
    // now has the name. Find has put this log at the front.
    kept_.erase(kept_.begin());
  }

  // The open file that the path names now.
  const Descriptor& Find(const std::string& path) {
    if (const auto found = std::ranges::find(kept_, path, &Log::path); found != kept_.end()) {
      // Brings the entry found to the front and keeps the order of the others: A, B, C becomes C,
      // A, B when C is found.
      std::rotate(kept_.begin(), found, found + 1);
      // A look at the name, which costs far less than an open.
      Status named{};
      if (stat(path.c_str(), &named) == 0 && named.st_dev == kept_.front().opened.st_dev &&
          named.st_ino == kept_.front().opened.st_ino) {
        return kept_.front().file;
      }
      // The file was renamed, deleted or replaced since it was opened, so writing on would miss
      // the log of that name.
      kept_.erase(kept_.begin());
    }
    Log log{path, OpenForAppending(path), {}};
    if (!log.file || fstat(log.file.Number(), &log.opened) != 0) Fail("gravar o arquivo", path);
    // The last entry is the one unused for longest; its descriptor closes with it.
    if (kept_.size() >= kLogsKeptOpen) kept_.pop_back();
    kept_.insert(kept_.begin(), std::move(log));
    return kept_.front().file;
  }

  std::mutex mutex_;
  // Differs from getpid() in a child after a fork, which is how Append notices that the
  // descriptors were inherited.
  pid_t owner_ = getpid();
  std::vector<Log> kept_;
};

// Lists what `choose` names, sorted; an empty string leaves an entry out. A folder that does not
// exist gives an empty list, but one that cannot be read throws.
template <class Iterator, class Choose>
std::vector<std::string> Collect(std::string_view folder, Choose choose) {
  std::vector<std::string> found;
  if (!DirectoryExists(folder)) return found;
  std::error_code error;
  // On an error the iterator becomes the end iterator, so the loop stops and the check after it
  // reports the failure.
  for (Iterator it(ResolvePath(folder), error), end; it != end; it.increment(error)) {
    if (std::string text = choose(*it); !text.empty()) found.push_back(std::move(text));
  }
  if (error) Fail("listar a pasta", folder, error);
  std::ranges::sort(found);
  return found;
}

bool IsFileOfMask(const fs::directory_entry& entry, std::string_view mask) {
  std::error_code ignored;
  // This follows links, so a link to a regular file counts as a file. An entry that cannot be
  // examined is passed over.
  return entry.is_regular_file(ignored) && MatchesMask(entry.path().filename().native(), mask);
}

bool IsLink(const fs::directory_entry& entry) {
  std::error_code ignored;
  return entry.is_symlink(ignored);
}

}  // namespace

bool FileExists(std::string_view path) {
  const auto status = StatusOf(path);
  // Devices and pipes count as files here; a folder does not.
  return status && !S_ISDIR(status->st_mode);
}

bool DirectoryExists(std::string_view path) {
  const auto status = StatusOf(path);
  return status && S_ISDIR(status->st_mode);
}

FileStamp::FileStamp(std::string_view path) {
  struct stat status {};
  // A file that cannot be examined leaves the members at their defaults.
  if (stat(std::string(path).c_str(), &status) != 0) return;
  device = status.st_dev;
  inode = status.st_ino;
  size = status.st_size;
  // The time of the last status change moves with writes and with changes of mode or owner, and
  // programs cannot set it back as they can the modification time.
  changed = std::chrono::seconds(status.st_ctim.tv_sec) + std::chrono::nanoseconds(status.st_ctim.tv_nsec);
}

bool FileStamp::IsSettled() const {
  // Time stamps have a limited resolution, so two changes close together can look like one. A
  // change time in the future gives a negative age and counts as unsettled.
  return std::chrono::system_clock::now().time_since_epoch() - changed > kSettlingTime;
}

std::int64_t FileSize(std::string_view path) { return RequiredStatusOf(path).st_size; }

TDateTime FileModified(std::string_view path) {
  const timespec modified = RequiredStatusOf(path).st_mtim;
  std::tm local{};
  localtime_r(&modified.tv_sec, &local);
  // Adds the zone's offset at that moment. Noon UTC on 1 January 1970 at three hours west is 43200
  // - 10800 = 32400 seconds, which gives 25569.375, or 9:00.
  const double seconds = static_cast<double>(modified.tv_sec + local.tm_gmtoff) + modified.tv_nsec / 1e9;
  return kUnixEpoch + seconds / kSecondsPerDay;
}

// The limit is the largest size there is, so the result is not empty and may be dereferenced.
std::string ReadFile(std::string_view path) { return *ReadFile(path, kNotFound); }

std::optional<std::string> ReadFile(std::string_view path, std::size_t most) {
  const std::string resolved = Resolved(path);
  const Descriptor file(open(resolved.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) Fail("abrir o arquivo", resolved);
  return ReadOpenFile(file.Number(), resolved, most);
}

// Reads from the descriptor's current position and leaves it open. Exactly `most` bytes are still
// accepted; more give nothing.
std::optional<std::string> ReadOpenFile(int descriptor, std::string_view name, std::size_t most) {
  std::string bytes;
  // Only a regular file has a size to rely on. It allows a refusal before reading and one
  // allocation for the content.
  if (Status status{}; fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
    if (static_cast<std::uint64_t>(status.st_size) > most) return std::nullopt;
    bytes.reserve(status.st_size);
  }
  char buffer[16 * 1024];
  while (const ssize_t count = read(descriptor, buffer, sizeof buffer)) {
    // An interrupted read is neither an error nor the end, which is a count of zero, so the loop
    // goes on.
    if (count < 0 && errno != EINTR) Fail("ler o arquivo", name);
    if (count > 0) bytes.append(buffer, count);
    // Needed besides the check of the size, for pipes and for files that grow while being read.
    if (bytes.size() > most) return std::nullopt;
  }
  return bytes;
}

std::string ReadTextFile(std::string_view path) { return DecodeText(ReadFile(path)); }

void WriteFile(std::string_view path, std::string_view bytes, WriteOptions options) {
  const std::string resolved = Resolved(path);
  const std::optional<std::string> name = NameToReplace(resolved);
  // Not a regular file, or a link that could not be resolved.
  if (!name) return WriteInPlace(resolved, bytes);
  WriteThroughDraft(*name, bytes, options, [](const std::string& draft, const std::string& target) {
    // A rename would replace even a read-only file.
    const bool read_only = access(target.c_str(), W_OK) != 0 && errno == EACCES;
    // When the target is read-only the rename is skipped, and errno still holds EACCES from access
    // for the message. A target that does not exist yet gives ENOENT and is not taken for
    // read-only.
    if (read_only || rename(draft.c_str(), target.c_str()) != 0) Fail("gravar o arquivo", target);
    return true;
  });
}

bool WriteNewFile(std::string_view path, std::string_view bytes, WriteOptions options) {
  return WriteThroughDraft(Resolved(path), bytes, options, [](const std::string& draft, const std::string& target) {
    // Unlike a rename, a link fails when the name is taken. Test and creation are thus one step,
    // and of two processes writing the same new file only one gets true.
    if (link(draft.c_str(), target.c_str()) == 0) return true;
    if (errno != EEXIST) Fail("gravar o arquivo", target);
    return false;
  });
}

void AppendFile(std::string_view path, std::string_view bytes) {
  const std::string resolved = Resolved(path);
  Descriptor file = OpenForAppending(resolved);
  if (!file || !WriteAll(file, bytes)) Fail("gravar o arquivo", resolved);
  // A class of its own lets callers tell a failed close from a failed write.
  if (!file.Close()) throw EFileCloseError(Fmt("Não foi possível fechar o arquivo %s", resolved));
}

void AppendLogEntry(std::string_view path, std::string_view bytes) {
  // Never destroyed, so that an exception that logs itself while the process ends still can.
  static auto* const logs = new OpenLogs;
  logs->Append(Resolved(path), bytes);
}

// Holds the whole content in memory and does not carry over the owner or mode of the source.
void CopyFile(std::string_view from, std::string_view to) { WriteFile(to, ReadFile(from)); }

void RenameFile(std::string_view from, std::string_view to) {
  // An existing file of the new name is replaced. Moving to another file system fails, as nothing
  // is copied.
  if (rename(Resolved(from).c_str(), Resolved(to).c_str()) != 0) Fail("renomear o arquivo", from);
}

// False both when there was nothing to delete and when the system refused.
bool DeleteFile(std::string_view path) { return CanBePath(path) && Unlink(ResolvePath(path)); }

void ForceDirectories(std::string_view path) {
  std::error_code error;
  // Folders that already exist are no error, and an empty path does nothing.
  if (!path.empty()) fs::create_directories(Resolved(path), error);
  if (error) Fail("criar a pasta", path, error);
}

void DeleteTree(std::string_view path) {
  std::error_code error;
  // With a final separator, a link would be followed.
  fs::remove_all(WithoutTrailingSeparator(Resolved(path)), error);
  if (error) Fail("apagar a pasta", path, error);
}

std::vector<std::string> ListFiles(std::string_view folder, std::string_view mask) {
  return Collect<fs::directory_iterator>(folder, [&](const fs::directory_entry& entry) {
    return IsFileOfMask(entry, mask) ? entry.path().filename().native() : "";
  });
}

std::vector<std::string> ListFolders(std::string_view folder) {
  return Collect<fs::directory_iterator>(folder, [](const fs::directory_entry& entry) {
    std::error_code ignored;
    // Links to folders are left out here and listed by ListFolderLinks, so a caller that descends
    // through these names does not follow links.
    return !IsLink(entry) && entry.is_directory(ignored) ? entry.path().filename().native() : "";
  });
}

std::vector<std::string> ListFolderLinks(std::string_view folder) {
  return Collect<fs::directory_iterator>(folder, [](const fs::directory_entry& entry) {
    std::error_code ignored;
    return IsLink(entry) && entry.is_directory(ignored) ? entry.path().filename().native() : "";
  });
}

std::vector<std::string> ListBrokenLinks(std::string_view folder, std::string_view mask) {
  return Collect<fs::directory_iterator>(folder, [&](const fs::directory_entry& entry) {
    std::error_code ignored;
    // The status follows the link, so it is the target that is not found.
    const bool broken = IsLink(entry) && !fs::exists(entry.status(ignored));
    return broken && MatchesMask(entry.path().filename().native(), mask) ? entry.path().filename().native() : "";
  });
}

bool IsFileLocked(std::string_view path) {
  if (!CanBePath(path)) return false;
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a pipe.
  const Descriptor file(open(ResolvePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  // A shared lock is refused only while another holds an exclusive one. If it is granted, closing
  // the descriptor releases it at once. A file that cannot be opened counts as unlocked.
  return file && flock(file.Number(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

void WaitUntilUnlocked(std::string_view path, std::chrono::milliseconds limit) {
  // The probe keeps no lock, so the file may be locked again by the time this returns.
  WhileLocked(path, limit, std::chrono::milliseconds(100), [&] { return !IsFileLocked(path); });
}

std::optional<FileLock> FileLock::TryLock(std::string_view path) {
  const std::string resolved = ResolvePath(path);
  // A holder may delete the file before it lets go, so a lock won on a file that is no longer there is worth nothing.
  while (true) {
    // Creates the lock file if need be; a new one is for its owner only.
    auto file = std::make_unique<Descriptor>(open(resolved.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kOwnerOnly));
    if (!*file) Fail("abrir o arquivo", path);
    int locked = 0;
    while ((locked = flock(file->Number(), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
      // Held by someone else, which is an expected answer; other errors throw.
      if (errno == EWOULDBLOCK) return std::nullopt;
      Fail("bloquear o arquivo", path);
    }
    Status held{};
    Status named{};
    // Suppose this process opens the file and the holder then deletes it and lets go. The lock is
    // won on a nameless file, while a third process can create and lock a new one. Comparing
    // device and inode finds this out, and the loop opens the file of that name again.
    if (fstat(file->Number(), &held) == 0 && stat(resolved.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev) {
      return FileLock(resolved, std::move(file));
    }
  }
}

FileLock FileLock::Lock(std::string_view path, std::chrono::milliseconds limit) {
  // WhileLocked returns only a result that holds a lock and throws otherwise, so it may be
  // dereferenced.
  return std::move(*WhileLocked(path, limit, std::chrono::milliseconds(5), [&] { return TryLock(path); }));
}

FileLock::~FileLock() {
  // The name goes while the lock is still held, as the descriptor closes only after this body. In
  // the other order another process could take the lock in between and lose its file. A moved-from
  // lock has no file_ and deletes nothing.
  if (file_ && delete_) unlink(path_.c_str());
}

std::string FileLock::Read() const {
  std::string bytes;
  char buffer[4096];
  for (off_t offset = 0;;) {
    // Reads at an explicit offset, so the descriptor's own position stays where it was.
    const ssize_t read = pread(file_->Number(), buffer, sizeof buffer, offset);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) Fail("ler o arquivo", path_);
    if (read == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(read));
    offset += read;
  }
}

void FileLock::Write(std::string_view bytes) const {
  // Truncating does not move the position: after writing 5 bytes, a second write without the seek
  // would leave five zero bytes in front. The file is written in place because a rename would put
  // another inode under the name and part the lock from it.
  if (ftruncate(file_->Number(), 0) != 0 || lseek(file_->Number(), 0, SEEK_SET) != 0 || !WriteAll(*file_, bytes) ||
      fsync(file_->Number()) != 0) {
    Fail("gravar o arquivo", path_);
  }
}

TemporaryFolder::TemporaryFolder() : TemporaryFolder(SystemTempFolder()) {}

TemporaryFolder::TemporaryFolder(std::string_view parent) : path_(JoinPath(ResolvePath(parent), "kestrum-XXXXXX")) {
  // mkdtemp replaces the six X in the string itself and gives the folder mode 0700.
  if (mkdtemp(path_.data()) == nullptr) Fail("criar a pasta", path_);
  // Added only now, since mkdtemp needs the X at the end of its template.
  path_ += '/';
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  // A destructor must not throw, so what cannot be removed stays behind without notice. Links
  // inside the folder are removed, not followed.
  fs::remove_all(path_, ignored);
}

}  // namespace kmr::platform
