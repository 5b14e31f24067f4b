#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kmr::platform {

// A list of lines, which may be read as "name=value" pairs. A bad index throws EListError.
class StringList {
 public:
  StringList() = default;
  explicit StringList(std::string_view text) { SetText(text); }

  int Count() const { return static_cast<int>(lines_.size()); }
  bool IsEmpty() const { return lines_.empty(); }
  const std::string& operator[](int index) const { return lines_[Checked(index, Count())]; }
  std::string& operator[](int index) { return lines_[Checked(index, Count())]; }
  auto begin() const { return lines_.begin(); }
  auto end() const { return lines_.end(); }
  bool operator==(const StringList&) const = default;

  void Add(std::string_view line) { lines_.emplace_back(line); }
  void Insert(int index, std::string_view line);
  void Delete(int index);
  void Clear() { lines_.clear(); }

  // Every line followed by CR LF. Setting splits at CR LF, CR and LF; a final break adds no line.
  std::string Text() const;
  void SetText(std::string_view text);

  // These ignore case and answer -1 for what is absent.
  int IndexOf(std::string_view line) const;
  int IndexOfName(std::string_view name) const;

  // What follows the first "=" of the first line of that name; empty when there is none.
  std::string Value(std::string_view name) const;

  // An empty value deletes the line.
  void SetValue(std::string_view name, std::string_view value);

 private:
  static std::size_t Checked(int index, int limit);

  std::vector<std::string> lines_;
};

}  // namespace kmr::platform
