#pragma once

// Conversions between UTF-8 and what files and wires hold. "ANSI" is Windows-1252.

#include <cstddef>
#include <string>
#include <string_view>

namespace kmr::platform {

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// --- Character sets

bool IsValidUtf8(std::string_view bytes);
std::string_view WithoutBom(std::string_view text);

// Reads the character at the byte `offset`, which must lie inside the text, and moves past it. An ill-formed byte
// reads as U+FFFD.
char32_t NextCharacter(std::string_view text, std::size_t& offset);
void AppendCharacter(std::string& text, char32_t character);

// Every byte round-trips, the five unassigned ones too. A character that ANSI lacks becomes "?".
std::string AnsiToUtf8(std::string_view bytes);
std::string Utf8ToAnsi(std::string_view text);

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// The same with UTF-16 as little-endian bytes. An odd final byte is ignored.
std::string Utf8ToUtf16Le(std::string_view text);
std::string Utf16LeToUtf8(std::string_view bytes);

// The text of a file of unknown origin, without its byte-order mark: UTF-16 when so marked, UTF-8 when valid, else
// ANSI.
std::string DecodeText(std::string_view bytes);

// The text of a document as every door reads it from its file: UTF-8 as it is, without its mark; XML that declares
// UTF-8, or no encoding, and is not UTF-8 as its bytes, which the validator judges as Windows-1252 and rejects for
// them; anything else as DecodeText reads it.
std::string DecodeDocument(std::string bytes);

// The bytes that DecodeText reads back as `text`: ANSI, or UTF-8 when that would lose a character.
std::string EncodeText(std::string_view text);

// Like DecodeText for a file that is ANSI unless it has a byte-order mark.
std::string DecodeMarkedOrAnsi(std::string_view bytes);

// --- Bytes as text

// Padded, with no line breaks.
std::string EncodeBase64(std::string_view bytes);

// Skips white space, and needs no padding. Throws EConvertError on anything else.
std::string DecodeBase64(std::string_view text);

// In lower case.
std::string EncodeHex(std::string_view bytes);

// Writes every byte but letters, digits and "-._~" as %XX.
std::string EncodeUrl(std::string_view bytes);

// Reads %XX, and "+" as a blank; a stray "%" stays.
std::string DecodeUrl(std::string_view text);

// Replaces & < > " and ' by entities, for HTML and XML alike.
std::string EscapeMarkup(std::string_view text);

// Resolves the five XML entities and numeric references in one pass; any other "&" stays.
std::string UnescapeMarkup(std::string_view text);

}  // namespace kmr::platform
