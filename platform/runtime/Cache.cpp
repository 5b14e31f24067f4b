#include "platform/runtime/Cache.h"

#include <algorithm>
#include <chrono>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

constexpr std::size_t kMostEntries = 256;
constexpr std::size_t kMostKeyBytes = 32 * 1024 * 1024;

struct Stamp : FileStamp {
  explicit Stamp(std::string file) : FileStamp(file), path(std::move(file)) {}

  bool operator==(const Stamp&) const = default;
  bool IsCurrent() const { return static_cast<const FileStamp&>(*this) == FileStamp(path); }

  std::string path;
};

struct Entry {
  bool HasSameStamps() const { return std::ranges::all_of(stamps, &Stamp::IsCurrent); }

  std::string key;
  detail::CachedValue value;
  std::vector<Stamp> stamps;                     // the file's, then those of its includes
  std::optional<std::string> unsettled_content;  // kept while the file's stamp cannot be trusted alone
};

class Store {
 public:
  std::shared_ptr<const Entry> Find(std::string_view key) {
    const std::lock_guard lock(mutex_);
    const auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    by_use_.splice(by_use_.begin(), by_use_, found->second);
    return by_use_.front();
  }

  std::shared_ptr<const Entry> Put(Entry entry) {
    List dropped;  // destroyed after the lock is released
    const std::lock_guard lock(mutex_);
    if (const auto old = index_.find(entry.key); old != index_.end()) Drop(old->second, dropped);
    key_bytes_ += entry.key.size();
    by_use_.push_front(std::make_shared<Entry>(std::move(entry)));
    index_.emplace(by_use_.front()->key, by_use_.begin());
    std::shared_ptr<const Entry> put = by_use_.front();
    while (by_use_.size() > kMostEntries || key_bytes_ > kMostKeyBytes) Drop(std::prev(by_use_.end()), dropped);
    return put;
  }

  void Clear() {
    List dropped;
    const std::lock_guard lock(mutex_);
    while (!by_use_.empty()) Drop(by_use_.begin(), dropped);
  }

 private:
  using List = std::list<std::shared_ptr<const Entry>>;

  void Drop(List::iterator entry, List& dropped) {
    key_bytes_ -= (*entry)->key.size();
    index_.erase((*entry)->key);
    dropped.splice(dropped.end(), by_use_, entry);
  }

  std::mutex mutex_;
  List by_use_;  // the most recent first
  std::unordered_map<std::string_view, List::iterator> index_;
  std::size_t key_bytes_ = 0;
};

// Never destroyed: at exit, the libraries that its values belong to may have shut down already.
Store& TheStore() {
  static auto* const store = new Store;
  return *store;
}

std::string FileKey(const std::type_info& type, std::string_view path, std::string_view variant) {
  return Concat("file\n", type.name(), "\n", path, "\n", variant);
}

}  // namespace

// What the paths that the thread's hold met, as written, were found to name.
struct CacheHold::Held {
  std::unordered_map<std::string, std::shared_ptr<const Entry>> found;
  std::unordered_map<std::string, std::string> found_on_disk;  // by key
};

namespace {

thread_local CacheHold::Held* current_hold = nullptr;

// The entry's value, which a hold keeps for the path as written.
detail::CachedValue Found(const std::string& written, const std::shared_ptr<const Entry>& entry) {
  if (current_hold) current_hold->found.insert_or_assign(written, entry);
  return entry->value;
}

// Null unless the entry's files are as they were, and its value is not to be made again for want of a settled stamp.
std::shared_ptr<const Entry> Current(std::shared_ptr<const Entry> entry) {
  return entry && !entry->unsettled_content && entry->HasSameStamps() ? std::move(entry) : nullptr;
}

// The value kept under the path as written, while its files are as they were; under a hold, the one that it found.
detail::CachedValue KeptAsWritten(const std::string& written) {
  if (current_hold)
    if (const auto held = current_hold->found.find(written); held != current_hold->found.end())
      return held->second->value;
  // Most paths are right as written, and resolving one would examine it a second time.
  const auto entry = Current(TheStore().Find(written));
  return entry ? Found(written, entry) : nullptr;
}

}  // namespace

detail::CachedValue detail::KeptFile(const std::type_info& type, std::string_view path, std::string_view variant) {
  const std::string written = FileKey(type, path, variant);
  if (CachedValue kept = KeptAsWritten(written)) return kept;
  const auto entry = Current(TheStore().Find(FileKey(type, ResolvePath(path), variant)));
  return entry ? Found(written, entry) : nullptr;
}

detail::CachedValue detail::CachedFile(const std::type_info& type, std::string_view path, std::string_view variant,
                                       const std::function<CachedValue(SourceFile&)>& make) {
  const auto key_of = [&](std::string_view name) { return FileKey(type, name, variant); };
  const std::string written = key_of(path);
  if (CachedValue kept = KeptAsWritten(written)) return kept;

  SourceFile file{.path = ResolvePath(path)};
  Entry fresh{.key = key_of(file.path)};
  const auto known = TheStore().Find(fresh.key);
  const bool same_stamps = known && known->HasSameStamps();
  if (same_stamps && !known->unsettled_content) return Found(written, known);

  // The stamp is taken first, so that a change during the read shows at the next look.
  const bool settled = fresh.stamps.emplace_back(file.path).IsSettled();
  file.content = ReadFile(file.path);
  if (!settled) fresh.unsettled_content = file.content;
  if (same_stamps && known->unsettled_content == file.content) {
    fresh.value = known->value;
    fresh.stamps = known->stamps;
  } else {
    fresh.value = make(file);
    for (const std::string& include : file.includes) fresh.stamps.emplace_back(ResolvePath(include));
  }
  return Found(written, TheStore().Put(std::move(fresh)));
}

detail::CachedValue detail::CachedKey(const std::type_info& type, std::string_view key,
                                      const std::function<CachedValue()>& make) {
  std::string full_key = Concat("key\n", type.name(), "\n", key);
  if (const auto known = TheStore().Find(full_key)) return known->value;
  CachedValue value = make();
  TheStore().Put({.key = std::move(full_key), .value = value});
  return value;
}

void ClearCache() { TheStore().Clear(); }

std::string FoundOnDisk(std::string_view key, const std::function<std::string()>& look) {
  if (!current_hold) return look();
  std::string held_key(key);
  if (const auto found = current_hold->found_on_disk.find(held_key); found != current_hold->found_on_disk.end())
    return found->second;
  std::string found = look();
  if (current_hold) current_hold->found_on_disk.emplace(std::move(held_key), found);
  return found;
}

CacheHold::CacheHold() {
  if (current_hold) return;
  held_ = std::make_unique<Held>();
  current_hold = held_.get();
}

CacheHold::~CacheHold() {
  if (held_) current_hold = nullptr;
}

}  // namespace kmr::platform
