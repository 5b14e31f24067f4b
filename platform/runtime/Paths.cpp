#include "platform/runtime/Paths.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSeparators = "/\\";

struct Host {
  std::mutex mutex;
  std::string folder;
};

Host& TheHost() {
  static Host host;
  return host;
}

bool Exists(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

std::string WithLinuxSeparators(std::string_view path) {
  std::string result = path.starts_with('\\') ? HostFolder() : "";
  for (const char c : path) {
    if (!IsPathSeparator(c)) {
      result += c;
    } else if (!result.ends_with('/')) {
      result += '/';
    }
  }
  return result;
}

// The entry of `folder` that `name` means in another letter case, or nothing when none does.
std::string EntryLike(const std::string& folder, std::string_view name) {
  // Every new file is first looked for here, and a log folder holds very many: the scan allocates nothing.
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.empty() ? "." : folder.c_str()), closedir);
  const bool is_ascii = Length(name) == name.size();
  const auto same_name = is_ascii ? SameText : AnsiSameText;
  std::string best;
  while (const dirent* item = listing ? readdir(listing.get()) : nullptr) {
    const std::string_view entry = item->d_name;
    if (entry.size() == name.size() && same_name(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  return best;
}

std::size_t NameStart(std::string_view path) {
  const std::size_t separator = path.find_last_of(kSeparators);
  return separator == kNotFound ? 0 : separator + 1;
}

// The longest start of `path` that is a folder as written, with its separator; most often all but the last name.
std::string ExistingFolderOf(std::string_view path) {
  std::string folder(path.substr(0, PATH_MAX));
  do {
    folder = ExtractFilePath(WithoutTrailingSeparator(folder));
  } while (folder.size() > 1 && !Exists(folder));
  return folder;
}

}  // namespace

std::string ResolvePath(std::string_view path) {
  // A name may really hold a backslash, as those unpacked from a Windows archive do.
  if (Contains(path, "\\") && Exists(std::string(path))) return std::string(path);
  std::string written = WithLinuxSeparators(path);
  if (written.empty() || Exists(written)) return written;
  std::string resolved = ExistingFolderOf(written);
  std::string_view rest = std::string_view(written).substr(resolved.size());
  while (!rest.empty()) {
    const std::string_view name = rest.substr(0, rest.find('/'));
    const std::string entry = Exists(Concat(resolved, name)) ? std::string(name) : EntryLike(resolved, name);
    if (entry.empty()) break;
    const std::string_view separator = rest.substr(name.size(), 1);
    resolved.append(entry).append(separator);
    rest.remove_prefix(name.size() + separator.size());
  }
  resolved += rest;
  return resolved;
}

std::string ExpandFileName(std::string_view path) {
  const std::string resolved = ResolvePath(path);
  // An absolute path does not depend on the current folder, which costs a call to ask.
  if (resolved.starts_with('/')) return fs::path(resolved).lexically_normal();
  return (fs::path(CurrentFolder()) / resolved).lexically_normal();
}

std::string RealPath(std::string_view path) {
  std::error_code error;
  // The first pass leaves unfollowed the links that come after a missing name and "..".
  const fs::path first = fs::weakly_canonical(fs::path(CurrentFolder()) / ResolvePath(path), error);
  if (error) return {};
  std::string real = fs::weakly_canonical(ResolvePath(first.native()), error).native();
  return error ? "" : real;
}

bool IsInsideFolder(std::string_view path, std::string_view folder) {
  const auto real = [](std::string_view text) -> std::string {
    const std::string resolved = RealPath(text);
    return resolved.empty() ? "" : WithTrailingSeparator(resolved);
  };
  const std::string outer = real(folder);
  return !outer.empty() && real(path).starts_with(outer);
}

std::string HostFolder() {
  Host& host = TheHost();
  const std::lock_guard lock(host.mutex);
  if (host.folder.empty()) host.folder = ExtractFilePath(fs::read_symlink("/proc/self/exe").native());
  return host.folder;
}

void SetHostFolder(std::string_view folder) {
  std::string expanded = folder.empty() ? "" : WithTrailingSeparator(ExpandFileName(folder));
  const std::lock_guard lock(TheHost().mutex);
  TheHost().folder = std::move(expanded);
}

std::string CurrentFolder() {
  std::error_code error;
  return WithTrailingSeparator(fs::current_path(error).native());
}

std::string SystemTempFolder() { return WithTrailingSeparator(fs::temp_directory_path().native()); }

bool HasPathSeparator(std::string_view text) { return text.find_first_of(kSeparators) != kNotFound; }

std::string WithTrailingSeparator(std::string_view path) {
  return Concat(path, path.empty() || IsPathSeparator(path.back()) ? "" : "/");
}

std::string WithoutTrailingSeparator(std::string_view path) {
  while (path.size() > 1 && IsPathSeparator(path.back())) path.remove_suffix(1);
  return std::string(path);
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  return WithTrailingSeparator(folder).append(name);
}

std::string ExtractFilePath(std::string_view path) { return std::string(path.substr(0, NameStart(path))); }

std::string ExtractFileName(std::string_view path) { return std::string(path.substr(NameStart(path))); }

std::string ExtractFileExt(std::string_view path) {
  const std::string_view name = path.substr(NameStart(path));
  return std::string(name.substr(std::min(name.rfind('.'), name.size())));
}

std::string ChangeFileExt(std::string_view path, std::string_view extension) {
  return Concat(path.substr(0, path.size() - ExtractFileExt(path).size()), extension);
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask == "*" || mask == "*.*") return true;
  const std::string pattern = ReplaceAll(AnsiUpperCase(mask), "[", "[[]");
  return fnmatch(pattern.c_str(), AnsiUpperCase(name).c_str(), FNM_NOESCAPE) == 0;
}

}  // namespace kmr::platform
