#pragma once

// What a program takes in from outside, bounded, so that no file, pipe or document can exhaust the machine or stall a
// reader: a bound of megabytes, far above any real batch, refuses the rest at once.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/runtime/Exception.h"

namespace kmr::platform {

KMR_EXCEPTION(ETooLargeError, EInOutError);  // the message names the input and the bound

inline constexpr std::string_view kInputLimitVariable = "KESTRUM_MAX_INPUT_MB";
inline constexpr std::size_t kDefaultInputLimitMb = 64;
// The XML parser takes at most 2 GB.
inline constexpr std::size_t kLargestInputLimitMb = 2047;

// In bytes: the megabytes that the environment variable above gives, or the default when it is not set. Throws
// EConvertError, naming the variable and its range, for anything but a whole number from 1 to the largest above.
std::size_t InputLimit();

// What a refusal calls a document that a door takes as text, once decoded: a file in Windows-1252 grows by a byte for
// each accented letter.
inline constexpr std::string_view kDecodedDocument = "O XML em UTF-8";

// Throws ETooLargeError, saying the bound and `size` in megabytes, when `size` bytes pass the bound; `what` names the
// input, as "O XML". Throws EConvertError for a bad bound as InputLimit does, whatever the size.
void CheckInputSize(std::string_view what, std::size_t size);

// The bytes of a file, or of the standard input for "-". One that passes the bound is refused as CheckInputSize does:
// a file before it is read, saying its size, a pipe or a device as soon as it gives more.
std::string ReadInput(std::string_view file);

// The text of a file or of the standard input, read as ReadInput does and decoded to UTF-8 as DecodeText does; one
// that decoding takes past the bound is refused as kDecodedDocument, saying its decoded size.
std::string ReadDocument(std::string_view file);

}  // namespace kmr::platform
