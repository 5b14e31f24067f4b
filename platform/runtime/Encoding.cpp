/*
 * Converts text between UTF-8, UTF-16 and Windows-1252, and bytes to and from Base64, hex, URL and
 * markup notation. The character conversions meet in two functions: NextCharacter takes one code
 * point off UTF-8 input and AppendCharacter writes one, both putting U+FFFD in place of what is no
 * character, so ill-formed text does not stop a conversion. For input of unknown origin DecodeText
 * looks first at the byte-order mark, then at validity as UTF-8, and falls back on Windows-1252,
 * which gives a character to any byte.
 */
#include "platform/runtime/Encoding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/runtime/Exception.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kLastCharacter = 0x10FFFF;
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
constexpr std::string_view kBase64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Bytes 80 to 9F, the only ones where Windows-1252 is not Latin-1.
constexpr std::u32string_view kAnsiHighBlock =
    U"€\x81‚ƒ„…†‡ˆ‰Š‹Œ\x8DŽ\x8F"
    U"\x90‘’“”•–—˜™š›œ\x9DžŸ";
// The position in the block is the byte less 0x80, so one character too few or too many would
// shift those after it.
static_assert(kAnsiHighBlock.size() == 0x20);

constexpr std::pair<std::string_view, char> kEntities[] = {
    {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};

constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
// Where plain char is signed, a byte from 80 up is negative and would pass for ASCII without the
// cast.
constexpr bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// Reads the multi-byte sequence at `offset`, and moves past it only when it is well formed.
std::optional<char32_t> ReadSequence(std::string_view text, std::size_t& offset) {
  // Indexed by the length of the sequence. A smaller value has a shorter form, so C0 80, which
  // would spell U+0000 in two bytes, is refused.
  constexpr char32_t kLeastOfSize[] = {0, 0, 0x80, 0x800, 0x10000};
  const auto lead = static_cast<unsigned char>(text[offset]);
  // A continuation byte (80 to BF) cannot lead a sequence and gets size 0, as do F8 and above.
  const std::size_t size = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (size == 0 || size > text.size() - offset) return std::nullopt;
  // Keeps the payload bits of the lead byte: five for a size of 2, four for 3, three for 4.
  char32_t character = lead & (0x7FU >> size);
  for (const char byte : text.substr(offset + 1, size - 1)) {
    if ((byte & 0xC0) != 0x80) return std::nullopt;
    character = character << 6 | (byte & 0x3FU);
  }
  if (character < kLeastOfSize[size] || character > kLastCharacter || IsSurrogate(character)) return std::nullopt;
  offset += size;
  return character;
}

std::string Utf16BytesToUtf8(std::string_view bytes, bool big_endian) {
  // Halving drops an odd final byte, which keeps the index 2 * i + 1 below inside the input.
  std::u16string units(bytes.size() / 2, 0);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    units[i] = static_cast<char16_t>(big_endian ? first << 8 | second : second << 8 | first);
  }
  return Utf16ToUtf8(units);
}

// Accepts a number only when it fills the whole text. Empty text, a sign, a foreign character or a
// value beyond 32 bits gives nothing.
std::optional<char32_t> ParseCode(std::string_view digits, int base) {
  std::uint32_t code = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, base);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return code;
}

// The character of the reference written between "&" and ";".
std::optional<char32_t> ResolveReference(std::string_view name) {
  for (const auto& [entity, character] : kEntities) {
    if (name == entity) return character;
  }
  if (!name.starts_with('#')) return std::nullopt;
  // Both "#233" and "#xE9" give U+00E9.
  const auto code = StartsText(name, "#x") ? ParseCode(name.substr(2), 16) : ParseCode(name.substr(1), 10);
  if (!code || *code == 0 || *code > kLastCharacter || IsSurrogate(*code)) return std::nullopt;
  return code;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  for (std::size_t offset = 0; offset < bytes.size();) {
    // Eight ASCII bytes at a time, as most of a note is.
    if (std::uint64_t word = 0; offset + sizeof word <= bytes.size()) {
      // The offset need not be a multiple of eight after a multi-byte character, and memcpy may
      // read from any address. The test of the high bits does not depend on byte order.
      std::memcpy(&word, bytes.data() + offset, sizeof word);
      if ((word & kHighBits) == 0) {
        offset += sizeof word;
        continue;
      }
    }
    // Reached for a word with some non-ASCII byte in it and for the last seven bytes or fewer.
    if (IsAscii(bytes[offset])) {
      ++offset;
    } else if (!ReadSequence(bytes, offset)) {
      return false;
    }
  }
  return true;
}

std::string_view WithoutBom(std::string_view text) {
  return text.starts_with(kUtf8Bom) ? text.substr(kUtf8Bom.size()) : text;
}

char32_t NextCharacter(std::string_view text, std::size_t& offset) {
  if (IsAscii(text[offset])) return static_cast<unsigned char>(text[offset++]);
  if (const auto character = ReadSequence(text, offset)) return *character;
  // Moving on by a single byte lets callers' loops end and resume at the next possible lead byte.
  // The cut-off sequence E2 82 thus reads as two U+FFFD.
  ++offset;
  return kReplacementCharacter;
}

void AppendCharacter(std::string& text, char32_t character) {
  // Lone surrogates from Utf16ToUtf8 end here too, so that the result stays valid UTF-8.
  if (character > kLastCharacter || IsSurrogate(character)) character = kReplacementCharacter;
  constexpr unsigned kLeadMarks[] = {0x00, 0xC0, 0xE0, 0xF0};
  // The number of continuation bytes. For U+20AC it is 2: the lead is E0 | 2 = E2, then come 82
  // and AC.
  int more = character < 0x80 ? 0 : character < 0x800 ? 1 : character < 0x10000 ? 2 : 3;
  text += static_cast<char>(kLeadMarks[more] | character >> 6 * more);
  while (more-- > 0) text += static_cast<char>(0x80 | (character >> 6 * more & 0x3F));
}

std::string AnsiToUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const unsigned char byte : bytes) {
    // Outside 80 to 9F the byte is its own code point, as in Latin-1.
    AppendCharacter(text, byte >= 0x80 && byte < 0xA0 ? kAnsiHighBlock[byte - 0x80] : byte);
  }
  return text;
}

std::string Utf8ToAnsi(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t offset = 0; offset < text.size();) {
    const char32_t character = NextCharacter(text, offset);
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
      bytes += static_cast<char>(character);
    } else {
      // U+20AC stands at index 0 and becomes byte 80. U+0081 is found at index 1, which is how the
      // unassigned bytes make the round trip.
      const std::size_t index = kAnsiHighBlock.find(character);
      bytes += index == kNotFound ? '?' : static_cast<char>(0x80 + index);
    }
  }
  return bytes;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  for (std::size_t offset = 0; offset < text.size();) {
    const char32_t character = NextCharacter(text, offset);
    if (character < 0x10000) {
      units += static_cast<char16_t>(character);
    } else {
      // U+1F600 less 0x10000 is F600, whose upper bits 3D give D83D. The low ten bits are the same
      // with or without the subtraction, and 200 gives DE00.
      units += static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + (character & 0x3FF));
    }
  }
  return units;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t character = text[i];
    // Only a high surrogate directly followed by a low one makes a pair; the increment of i below
    // then consumes the second unit. Any other surrogate goes to AppendCharacter as it is.
    if ((character & 0xFC00) == 0xD800 && i + 1 < text.size() && (text[i + 1] & 0xFC00) == 0xDC00) {
      character = 0x10000 + ((character & 0x3FF) << 10 | (text[++i] & 0x3FFU));
    }
    AppendCharacter(result, character);
  }
  return result;
}

std::string Utf8ToUtf16Le(std::string_view text) {
  std::string bytes;
  for (const char16_t unit : Utf8ToUtf16(text)) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

std::string Utf16LeToUtf8(std::string_view bytes) { return Utf16BytesToUtf8(bytes, false); }

namespace {

// An XML document says that it is UTF-8 by its declaration, or by having none.
bool DeclaresUtf8(std::string_view bytes) {
  static const Regex kDeclaration(R"(^\s*<\?xml[^>]*?encoding\s*=\s*["']([^"']*))");
  bytes = WithoutBom(bytes);
  // Spares text that cannot be XML the search, and keeps it from counting as a document without a
  // declaration.
  if (!TrimView(bytes).starts_with('<')) return false;
  const std::string encoding = kDeclaration.Extract(bytes);
  return encoding.empty() || SameText(encoding, "UTF-8");
}

}  // namespace

std::string DecodeText(std::string_view bytes) {
  // The marks FF FE and FE FF cannot occur in valid UTF-8, so testing for them first takes nothing
  // from the test below.
  if (bytes.starts_with(kUtf16LeBom) || bytes.starts_with(kUtf16BeBom)) {
    return Utf16BytesToUtf8(bytes.substr(2), bytes.starts_with(kUtf16BeBom));
  }
  bytes = WithoutBom(bytes);
  // A lone E9 is not valid UTF-8 and reads as "é" in Windows-1252, while C3 A9 is valid and reads
  // as the same letter.
  return IsValidUtf8(bytes) ? std::string(bytes) : AnsiToUtf8(bytes);
}

std::string DecodeDocument(std::string bytes) {
  // UTF-8, as nearly every input is, goes on as it was read, checked once and not copied. UTF-16 is not valid UTF-8.
  if (IsValidUtf8(bytes)) {
    // The mark is itself valid UTF-8, so it passes the check above and has to be removed here.
    if (bytes.starts_with(kUtf8Bom)) bytes.erase(0, kUtf8Bom.size());
    return bytes;
  }
  // Given as it is, so that the validator says that its bytes are not what it declares rather than judge a text that
  // was read in another code page.
  if (DeclaresUtf8(bytes)) return bytes;
  // Left are marked UTF-16, XML that names another encoding, and invalid UTF-8 that is no XML.
  return DecodeText(bytes);
}

std::string EncodeText(std::string_view text) {
  std::string ansi = Utf8ToAnsi(text);
  // The round trip catches two cases: a character that became "?", and ANSI bytes that happen to
  // be valid UTF-8. "Ã©" would be written as C3 A9 and read back as "é", so it is kept in UTF-8.
  return DecodeText(ansi) == text ? std::move(ansi) : std::string(text);
}

std::string DecodeMarkedOrAnsi(std::string_view bytes) {
  const bool marked = bytes.starts_with(kUtf8Bom) || bytes.starts_with(kUtf16LeBom) || bytes.starts_with(kUtf16BeBom);
  // Without a mark, validity is not considered: C3 A9 gives "Ã©" here but "é" from DecodeText. The
  // marks are tested ahead because AnsiToUtf8 would turn them into characters.
  return marked ? DecodeText(bytes) : AnsiToUtf8(bytes);
}

std::string EncodeBase64(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  unsigned pending = 0;
  int bits = 0;
  for (const unsigned char byte : bytes) {
    pending = pending << 8 | byte;
    // Older bits stay in `pending` above the ones still due; the mask hides them and the shifts
    // push them out at last.
    for (bits += 8; bits >= 6; bits -= 6) text += kBase64Digits[pending >> (bits - 6) & 0x3F];
  }
  // Fills the last digit with zero bits. For "M" (4D) the loop writes T and leaves two bits, which
  // become 010000, that is Q; the padding makes it "TQ==".
  if (bits > 0) text += kBase64Digits[pending << (6 - bits) & 0x3F];
  text.append((4 - text.size() % 4) % 4, '=');
  return text;
}

std::string DecodeBase64(std::string_view text) {
  // Maps a byte to the value of its digit, with -1 for what is no digit. It is computed at compile
  // time.
  static constexpr auto kValues = [] {
    std::array<int, 256> values{};
    values.fill(-1);
    for (int value = 0; const unsigned char digit : kBase64Digits) values[digit] = value++;
    return values;
  }();
  while (!text.empty() && (text.back() == '=' || IsBlank(text.back()))) text.remove_suffix(1);
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3 + 2);
  unsigned pending = 0;
  int bits = 0;
  for (const char digit : text) {
    if (IsBlank(digit)) continue;
    const int value = kValues[static_cast<unsigned char>(digit)];
    // This also refuses "=" in the middle, since padding is stripped only from the end.
    if (value < 0) throw EConvertError("Texto Base64 inválido");
    pending = pending << 6 | value;
    bits += 6;
    // Takes the upper eight of the bits held and lowers the count in the same step. "TQ" holds 12
    // bits: the first 8 are 4D, and the 4 left over are dropped.
    if (bits >= 8) bytes += static_cast<char>(pending >> (bits -= 8));
  }
  // Six bits are left only when the digits number one more than a multiple of four, and a single
  // digit cannot hold a byte.
  if (bits == 6) throw EConvertError("Texto Base64 incompleto");
  return bytes;
}

std::string EncodeHex(std::string_view bytes) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string text;
  for (const unsigned char byte : bytes) text.append({kDigits[byte >> 4], kDigits[byte & 0xF]});
  return text;
}

std::string EncodeUrl(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  // By reference, because the view given to EncodeHex below points at this byte.
  for (const char& byte : bytes) {
    if (IsLetterOrDigit(byte) || std::string_view("-._~").find(byte) != kNotFound) {
      text += byte;
    } else {
      text.append("%").append(UpperCase(EncodeHex({&byte, 1})));
    }
  }
  return text;
}

std::string DecodeUrl(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must be present and hexadecimal. In "%4" or "%zz" the "%" is copied and reading
    // goes on with the character after it.
    const auto code = text[i] == '%' && i + 2 < text.size() ? ParseCode(text.substr(i + 1, 2), 16) : std::nullopt;
    if (code) {
      bytes += static_cast<char>(*code);
      i += 2;
    } else {
      bytes += text[i] == '+' ? ' ' : text[i];
    }
  }
  return bytes;
}

std::string EscapeMarkup(std::string_view text) {
  // The apostrophe is written as a number because HTML 4 has no entity "apos"; UnescapeMarkup
  // reads both forms.
  return ReplaceEach(text, {{"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\"", "&quot;"}, {"'", "&#39;"}});
}

std::string UnescapeMarkup(std::string_view text) {
  // Counts the semicolon. The bound keeps a text full of bare "&" from being searched to its end
  // for each of them, and "#x10FFFF;" needs only 9.
  constexpr std::size_t kLongestReference = 12;
  std::string result;
  result.reserve(text.size());
  for (std::size_t at = text.find('&'); at != kNotFound; at = text.find('&')) {
    result += text.substr(0, at);
    text.remove_prefix(at + 1);
    const std::size_t end = text.substr(0, kLongestReference).find(';');
    const auto character = end == kNotFound ? std::nullopt : ResolveReference(text.substr(0, end));
    // What is written is not examined again, so "&amp;lt;" gives "&lt;" and not "<". Where nothing
    // was resolved only the "&" is consumed, and a reference right behind it is still found:
    // "&&lt;" gives "&<".
    AppendCharacter(result, character.value_or('&'));
    if (character) text.remove_prefix(end + 1);
  }
  result += text;
  return result;
}

}  // namespace kmr::platform
