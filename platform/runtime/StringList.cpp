#include "platform/runtime/StringList.h"

#include <algorithm>

#include "platform/runtime/Exception.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

template <class Test>
int IndexWhere(const std::vector<std::string>& lines, Test test) {
  const auto found = std::ranges::find_if(lines, test);
  return found == lines.end() ? -1 : static_cast<int>(found - lines.begin());
}

}  // namespace

void StringList::Insert(int index, std::string_view line) {
  lines_.emplace(lines_.begin() + Checked(index, Count() + 1), line);
}

void StringList::Delete(int index) { lines_.erase(lines_.begin() + Checked(index, Count())); }

std::string StringList::Text() const {
  std::string text;
  for (const std::string& line : lines_) text.append(line).append(kCrLf);
  return text;
}

void StringList::SetText(std::string_view text) {
  const auto lines = SplitLines(text);
  lines_ = std::vector<std::string>(lines.begin(), lines.end());
}

int StringList::IndexOf(std::string_view line) const {
  return IndexWhere(lines_, [&](std::string_view candidate) { return AnsiSameText(candidate, line); });
}

int StringList::IndexOfName(std::string_view name) const {
  return IndexWhere(lines_, [&](std::string_view line) {
    return line.find('=') == name.size() && AnsiSameText(line.substr(0, name.size()), name);
  });
}

std::string StringList::Value(std::string_view name) const {
  const int index = IndexOfName(name);
  return index < 0 ? "" : lines_[index].substr(name.size() + 1);
}

void StringList::SetValue(std::string_view name, std::string_view value) {
  const int index = IndexOfName(name);
  if (value.empty()) {
    if (index >= 0) Delete(index);
  } else if (index >= 0) {
    lines_[index] = Concat(name, "=", value);
  } else {
    lines_.push_back(Concat(name, "=", value));
  }
}

std::size_t StringList::Checked(int index, int limit) {
  if (index < 0 || index >= limit) throw EListError(Fmt("Índice da lista fora dos limites (%d)", index));
  return index;
}

}  // namespace kmr::platform
