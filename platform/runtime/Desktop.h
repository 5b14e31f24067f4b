#pragma once

// Hands files to the user's own programs, through xdg-open. Neither call waits for that program to be closed; both
// throw EProcessError when none can be started.

#include <string_view>

namespace kmr::platform {

// Throws EInOutError when the file does not exist.
void OpenOnDesktop(std::string_view path);

// Opens `bytes` as a temporary file that only this user can read. The file stays, for the viewer may read it later.
void ShowOnDesktop(std::string_view bytes, std::string_view extension);

}  // namespace kmr::platform
