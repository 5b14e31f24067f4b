#pragma once

// Compressed data in memory.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/runtime/Exception.h"

namespace kmr::platform {

KMR_EXCEPTION(EArchiveError, Exception);

// A few kilobytes can unpack to gigabytes, so every reader has a limit.
inline constexpr std::size_t kUnpackedLimit = std::size_t{64} << 20;

std::string Gzip(std::string_view bytes);

// Throws EArchiveError when the data is not gzip, is damaged or cut short, or unpacks to more than `limit` bytes.
std::string Gunzip(std::string_view bytes, std::size_t limit = kUnpackedLimit);

bool IsZip(std::string_view bytes);

// The content of the first file of a ZIP archive. Throws like Gunzip, and when there is no file.
std::string UnzipFirstFile(std::string_view bytes, std::size_t limit = kUnpackedLimit);

}  // namespace kmr::platform
