#pragma once

#include <string_view>

#include "platform/runtime/StringList.h"

namespace kmr::platform {

enum class Blanks { kSeparate, kBelongToItem };

// The items of a list separated by commas. An item in double quotes may hold separators, and a quote written twice.
// Empty items are left out.
StringList ParseCommaText(std::string_view text, Blanks blanks);

}  // namespace kmr::platform
