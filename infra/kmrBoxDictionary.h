#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/runtime/Text.h"

namespace kmr {

// `index` as a position among `count` items. Throws EListError when it is not one.
std::size_t CheckedIndex(int index, std::size_t count);

// The keys of a dictionary, in the order in which they were added. Two keys are one when they differ only in the case
// of a to z.
class TqbKeyList {
 public:
  int Count() const { return static_cast<int>(keys_.size()); }
  bool ContainsKey(std::string_view key) const { return positions_.contains(key); }

  // The position of the key spelt exactly so, or -1. This is the only look-up that minds case.
  int GetIndexOf(std::string_view key) const;

  // As it was spelt when added. Throws EListError.
  const std::string& GetKeyOfIndex(int index) const { return keys_[CheckedIndex(index, keys_.size())]; }

 protected:
  int FindKey(std::string_view key) const;  // -1 when absent
  int RequireKey(std::string_view key) const;
  void AddKey(std::string_view key);
  void RemoveKey(int index);
  void ClearKeys();

 private:
  std::vector<std::string> keys_;
  std::unordered_map<std::string, int, platform::TextHash, platform::TextEqual> positions_;
};

// The framework's one named collection: hashed by key, iterated in insertion order. It takes no lock, and owns
// what its values point to only when they are smart pointers.
template <class T>
class TqbDictionary : public TqbKeyList {
 public:
  // Throws EListError when the key is present, and then changes nothing.
  void Add(std::string_view key, T value) {
    AddKey(key);
    values_.push_back(std::move(value));
  }

  // An absent key changes nothing.
  void Remove(std::string_view key) {
    const int index = FindKey(key);
    if (index < 0) return;
    RemoveKey(index);
    values_.erase(values_.begin() + index);
  }

  void Clear() {
    ClearKeys();
    values_.clear();
  }

  // Null when the key is absent.
  const T* TryGetValue(std::string_view key) const {
    const int index = FindKey(key);
    return index < 0 ? nullptr : &values_[index];
  }

  // Throws EqbItemNotFoundException.
  const T& Items(std::string_view key) const { return values_[RequireKey(key)]; }

  // Throws EListError.
  const T& GetValueOfIndex(int index) const { return values_[CheckedIndex(index, values_.size())]; }

  auto begin() const { return values_.begin(); }
  auto end() const { return values_.end(); }

 private:
  std::vector<T> values_;
};

}  // namespace kmr
