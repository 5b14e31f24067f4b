#pragma once

// How a schema file is handed to libxml2.

#include <optional>
#include <string>
#include <string_view>

#include "platform/xml/Schema.h"

namespace kmr::platform {

// The text of a schema file as the library is to read it; nothing when that is the text as it stands, or when the text
// is not well formed, which the library then reports itself. Never throws.
//  - Each `xs:pattern` value has its counted repetitions written out (CountedRepetitions.h), since the library's
//    matcher misjudges them, and is noted in `patterns` as Schema keeps them.
//  - Each `xs:annotation` that holds only documentation in plain text, and stands where the schema allows one and no
//    other annotation follows it, is dropped but for its line ends: no verdict reads it, and the library would build it
//    into its tree. Any other annotation stays, so that what is wrong with a schema stays so.
//  - Each run of blanks between two tags is moved inside the first, but for its line ends, as in "<a\n>": such text
//    means nothing in a schema, and the library would build it into its tree to drop it again.
// Lines keep their numbers, but after a pattern written over several lines.
// The text is read with a scanner that keeps every other byte. One that declares a document type or an encoding other
// than UTF-8 goes through the library's parser instead, which writes it anew with its patterns only.
std::optional<std::string> SchemaTextForLibrary(std::string_view text, Schema::PatternsAsWritten& patterns);

// Notes that the library compiles `written_out` where the schema writes `value`. Noting each pair of a map that this
// filled, in any order, notes what noting its pairs one by one did.
void NotePattern(Schema::PatternsAsWritten& patterns, const std::string& written_out, const std::string& value);

// As SchemaTextForLibrary through the parser, for the patterns only.
std::optional<std::string> SchemaTextForLibraryByParsing(std::string_view text, Schema::PatternsAsWritten& patterns);

}  // namespace kmr::platform
