#pragma once

// Path texts come from settings and callers with Windows habits: "\" and "/" both separate, separators may be doubled,
// and the letter case may be wrong. Every routine of Files.h resolves its paths here; so must any code that hands a
// path to a library or another program.

#include <string>
#include <string_view>

namespace kmr::platform {

constexpr bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

// The path as Linux spells it. "/x" is absolute, "\x" lies under the host program's folder, and any other stays
// relative to the current directory. A name that does not exist as written matches one that differs only in case,
// and otherwise stays. A final separator is kept.
std::string ResolvePath(std::string_view path);

// ResolvePath made absolute, with "." and ".." removed. Links are not followed.
std::string ExpandFileName(std::string_view path);

// The absolute path, once ".." and links are followed, so that every spelling of one file gives one text; empty when
// the system cannot tell. The path need not exist.
std::string RealPath(std::string_view path);

// Whether `path` is `folder` or lies below it, once ".." and links are followed. Neither needs to exist.
bool IsInsideFolder(std::string_view path, std::string_view folder);

// The folder of the running executable, ending in "/".
std::string HostFolder();

// Replaces that folder for the whole process; an empty text restores it.
void SetHostFolder(std::string_view folder);

// Both end in "/".
std::string CurrentFolder();
std::string SystemTempFolder();

// --- On the text alone

bool HasPathSeparator(std::string_view text);

// Appends "/" unless the path is empty or ends in a separator.
std::string WithTrailingSeparator(std::string_view path);
std::string WithoutTrailingSeparator(std::string_view path);
std::string JoinPath(std::string_view folder, std::string_view name);

std::string ExtractFilePath(std::string_view path);  // up to and with the last separator
std::string ExtractFileName(std::string_view path);  // after the last separator
std::string ExtractFileExt(std::string_view path);   // from the last "." of the name
std::string ChangeFileExt(std::string_view path, std::string_view extension);

// With "*" and "?", ignoring case. "*.*" also matches a name without a dot.
bool MatchesMask(std::string_view name, std::string_view mask);

}  // namespace kmr::platform
