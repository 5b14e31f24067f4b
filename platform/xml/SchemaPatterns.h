#pragma once

// How a schema file is handed to libxml2: with the counted repetitions of its patterns written out
// (CountedRepetitions.h), which its matcher misjudges.

#include <optional>
#include <string>
#include <string_view>

#include "platform/xml/Schema.h"

namespace kmr::platform {

// The text of a schema file with each `xs:pattern` value written out, each pattern noted in `patterns` as Schema keeps
// them; nothing when no pattern changes, or when the text is not well formed, which the library then reports itself.
// The text is read with a scanner that keeps every byte around the values; one that declares a document type or an
// encoding other than UTF-8 is parsed instead. Never throws.
std::optional<std::string> WithPatternsWrittenOut(std::string_view text, Schema::PatternsAsWritten& patterns);

// As WithPatternsWrittenOut, through the library's parser: the whole document is written anew.
std::optional<std::string> WithPatternsWrittenOutByParsing(std::string_view text, Schema::PatternsAsWritten& patterns);

}  // namespace kmr::platform
