#pragma once

// Digests as raw bytes; EncodeHex and EncodeBase64 make them text.

#include <string>
#include <string_view>

namespace kmr::platform {

std::string Sha1(std::string_view bytes);
std::string Sha256(std::string_view bytes);

}  // namespace kmr::platform
