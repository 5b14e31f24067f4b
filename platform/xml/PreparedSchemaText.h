#pragma once

// The schema text that SchemaText.h makes, kept from one process to the next: writing out the counted repetitions of a
// package's patterns costs a command more than the rest of its start, and the text changes only with its file.

#include <optional>
#include <string>
#include <string_view>

#include "platform/xml/Schema.h"

namespace kmr::platform {

// SchemaTextForLibrary of the schema file at `path` (resolved), with its patterns noted in `patterns` as that notes
// them. What it gives is kept in PreparedSchemaTextPath(path), under the stamp of the file and the build of the code
// that prepared it, and is taken from there while both stay the same: a file changed or replaced in any way has another
// stamp, and is prepared anew. A kept text that is damaged, cut short or of another file is not taken. Only a file
// whose stamp is settled is kept, written beside and renamed, so that any number of processes may prepare it at once
// and any may die meanwhile; what cannot be kept is simply prepared again by the next one. Throws EInOutError when
// the schema file cannot be read.
std::optional<std::string> PreparedSchemaText(const std::string& path, Schema::PatternsAsWritten& patterns);

// Under the "Cache/" folder of the host program's.
std::string PreparedSchemaTextPath(std::string_view path);

}  // namespace kmr::platform
