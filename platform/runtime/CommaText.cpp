#include "platform/runtime/CommaText.h"

#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {

StringList ParseCommaText(std::string_view text, Blanks blanks) {
  static const Regex kItem(R"re("((?:[^"]|"")*+)"|([^,]+))re");
  static const Regex kWord(R"re("((?:[^"]|"")*+)"|([^,\s]+))re");
  StringList items;
  for (const RegexMatch& match : (blanks == Blanks::kSeparate ? kWord : kItem).FindAll(text)) {
    const std::string item = Concat(ReplaceAll(match[1], "\"\"", "\""), match[2]);
    if (!item.empty()) items.Add(item);
  }
  return items;
}

}  // namespace kmr::platform
