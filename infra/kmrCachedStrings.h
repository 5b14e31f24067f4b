#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "infra/kmrSingleton.h"

namespace kmr {

KMR_EXCEPTION(EkmrCacheException, platform::Exception);

// Texts by exact key, shared by all threads. Nothing is ever refreshed or evicted.
class TkmrCachedStrings : public TkmrSingleton {
 public:
  // Throws EkmrCacheException when the key is present.
  void Add(std::string_view key, std::string_view value);

  bool KeyExists(std::string_view key) const;

  // Empty when the key is absent.
  std::string Load(std::string_view key) const;

  // The stored text, or else what `make` gives, which is stored; one step as other threads see it.
  std::string LoadOrAdd(std::string_view key, const std::function<std::string()>& make);

  // Throws EListError when the key is absent.
  void Remove(std::string_view key);

 private:
  mutable std::mutex lock_;
  std::map<std::string, std::string, std::less<>> cache_;
};

// The process's cache. Throws EkmrCacheException before start-up and after shut-down.
TkmrCachedStrings& CachedStrings();

}  // namespace kmr
