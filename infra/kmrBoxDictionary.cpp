#include "infra/kmrBoxDictionary.h"

#include "infra/kmrBoxException.h"

namespace kmr {

using namespace platform;

std::size_t CheckedIndex(int index, std::size_t count) {
  if (index < 0 || std::cmp_greater_equal(index, count)) throw EListError("Argument out of range");
  return static_cast<std::size_t>(index);
}

int TqbKeyList::GetIndexOf(std::string_view key) const {
  const int index = FindKey(key);
  return index >= 0 && keys_[index] == key ? index : -1;
}

int TqbKeyList::FindKey(std::string_view key) const {
  const auto found = positions_.find(key);
  return found == positions_.end() ? -1 : found->second;
}

int TqbKeyList::RequireKey(std::string_view key) const {
  const int index = FindKey(key);
  if (index < 0) throw EqbItemNotFoundException(Fmt("Item [%s] não foi encontrado", key));
  return index;
}

void TqbKeyList::AddKey(std::string_view key) {
  if (!positions_.emplace(key, Count()).second) throw EListError("Duplicates not allowed");
  keys_.emplace_back(key);
}

void TqbKeyList::RemoveKey(int index) {
  positions_.erase(keys_[index]);
  keys_.erase(keys_.begin() + index);
  for (auto& [key, position] : positions_) {
    if (position > index) --position;
  }
}

void TqbKeyList::ClearKeys() {
  keys_.clear();
  positions_.clear();
}

}  // namespace kmr
