#pragma once

// The process-wide cache of things that are costly to make: schemas, scripts, dictionaries, settings, keys. Values
// are immutable and shared by all threads. The cache is bounded and drops what was used longest ago; a value lives on
// while someone holds it. A maker runs without any lock held, so it may use the cache, and may run twice when two
// threads miss at once. What it throws passes on, and nothing is kept.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace kmr::platform {

// What a maker is given to compile.
struct SourceFile {
  std::string path;  // resolved
  std::string content;
  std::vector<std::string> includes;  // the maker lists here the other files whose change must refresh the value
};

namespace detail {
using CachedValue = std::shared_ptr<const void>;
CachedValue CachedFile(const std::type_info& type, std::string_view path, std::string_view variant,
                       const std::function<CachedValue(SourceFile&)>& make);
CachedValue CachedKey(const std::type_info& type, std::string_view key, const std::function<CachedValue()>& make);
CachedValue KeptFile(const std::type_info& type, std::string_view path, std::string_view variant);
}  // namespace detail

// The T that `make(SourceFile&)` returns, as a shared_ptr, for the file at `path`; made again when the file changes.
// `variant` tells apart several values of one file. Throws EInOutError when the file cannot be read.
template <class T, class Make>
std::shared_ptr<const T> CachedFromFile(std::string_view path, const Make& make, std::string_view variant = {}) {
  return std::static_pointer_cast<const T>(detail::CachedFile(typeid(T), path, variant, std::cref(make)));
}

// What CachedFromFile would give without making it, or null when it would have to make it.
template <class T>
std::shared_ptr<const T> KeptFromFile(std::string_view path, std::string_view variant = {}) {
  return std::static_pointer_cast<const T>(detail::KeptFile(typeid(T), path, variant));
}

// The T that `make()` returns, as a shared_ptr, where `key` holds everything that the value depends on.
template <class T, class Make>
std::shared_ptr<const T> CachedByKey(std::string_view key, const Make& make) {
  return std::static_pointer_cast<const T>(detail::CachedKey(typeid(T), key, std::cref(make)));
}

void ClearCache();

// What `look()` finds on disk, such as the file that a name resolves to, where `key` holds everything that the finding
// depends on. While a CacheHold lives on the thread it is looked for once and then taken as found; otherwise each time.
// What it throws passes on, and nothing is kept.
std::string FoundOnDisk(std::string_view key, const std::function<std::string()>& look);

// While one lives on a thread, a file that the cache found unchanged once is taken as unchanged at the thread's later
// looks, which examine it no more: for a piece of work, such as an audit of many files, that is to see the settings,
// schemas and scripts as they were when it began, and would otherwise examine them again for each of its files. A
// change made meanwhile reaches the looks after its end, as it does those of FoundOnDisk. A hold made while another
// lives on the thread adds nothing.
class CacheHold {
 public:
  CacheHold();
  ~CacheHold();
  CacheHold(const CacheHold&) = delete;
  CacheHold& operator=(const CacheHold&) = delete;

  struct Held;

 private:
  std::unique_ptr<Held> held_;
};

}  // namespace kmr::platform
