#include "infra/kmrCachedStrings.h"

#include "platform/runtime/Text.h"

namespace kmr {

using namespace platform;

void TkmrCachedStrings::Add(std::string_view key, std::string_view value) {
  const std::lock_guard lock(lock_);
  if (!cache_.emplace(key, value).second) throw EkmrCacheException(Concat("Cache já foi registrado para ", key));
}

bool TkmrCachedStrings::KeyExists(std::string_view key) const {
  const std::lock_guard lock(lock_);
  return cache_.contains(key);
}

std::string TkmrCachedStrings::Load(std::string_view key) const {
  const std::lock_guard lock(lock_);
  const auto entry = cache_.find(key);
  return entry == cache_.end() ? "" : entry->second;
}

std::string TkmrCachedStrings::LoadOrAdd(std::string_view key, const std::function<std::string()>& make) {
  const std::lock_guard lock(lock_);
  auto entry = cache_.find(key);
  if (entry == cache_.end()) entry = cache_.emplace(key, make()).first;
  return entry->second;
}

void TkmrCachedStrings::Remove(std::string_view key) {
  const std::lock_guard lock(lock_);
  if (cache_.erase(std::string(key)) == 0) throw EListError("List index out of bounds (-1)");
}

TkmrCachedStrings& CachedStrings() {
  auto* cache = TkmrSingleton::Existing<TkmrCachedStrings>();
  if (!cache) throw EkmrCacheException("CacheManager ainda não foi inicializado.");
  return *cache;
}

}  // namespace kmr
