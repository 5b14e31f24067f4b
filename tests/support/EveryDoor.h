#pragma once

#include <string>
#include <vector>

namespace kmr::test {

// A file that the plug-in, local mode, the C example and an audit must answer alike, note by note.
struct FileForEveryDoor {
  std::string name;  // whose extension tells its format
  std::string bytes;
};

// Files whose encoding, days of issue or bytes after the last note once gave different answers at different doors:
// Windows-1252 under a UTF-8 declaration, UTF-16, ISO-8859-1; a TX2 or REC note whose day is empty, missing, no date
// or no day of the calendar, later in the file or first; NULs or text after the note; a note whose day is no day of
// the calendar, and one of a layout that no package has, each alone and after a note of another period; a note in no
// namespace or another, with an element beside infNFe, or with an Id that cannot be a signature's reference.
std::vector<FileForEveryDoor> FilesForEveryDoor();

}  // namespace kmr::test
