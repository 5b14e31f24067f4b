/*
 * Cuts, pads, trims, searches, replaces and splits UTF-8 text held as plain bytes. Character
 * counts come from skipping continuation bytes, while searches compare bytes, which still finds
 * whole characters because no UTF-8 character begins inside another. Letter case works at two
 * levels: a to z byte by byte, which keeps offsets and sizes, and the letters of Windows-1252 by
 * decoding and encoding each character. The replacements of a single text share one loop and
 * differ only in the search that they pass to it.
 */
#include "platform/runtime/Text.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/runtime/Encoding.h"

namespace kmr::platform {
namespace {

// Continuation bytes are 10xxxxxx in binary, so a character is counted by its first byte, which
// never has that form.
constexpr bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The bytes that the first `count` characters take.
std::size_t BytesOf(std::string_view text, std::ptrdiff_t count) {
  // Takes one byte and then its continuation bytes for each character: two characters of "ação"
  // end at offset 3, since ç takes two bytes. A negative count gives 0, and one beyond the text
  // gives its size.
  std::size_t offset = 0;
  for (; count > 0 && offset < text.size(); --count) {
    ++offset;
    while (offset < text.size() && IsContinuation(text[offset])) ++offset;
  }
  return offset;
}

// The bytes of accented letters are 128 or more and IsBlank compares them unsigned, so trimming
// never cuts into one.
std::string_view SkipLeadingBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view SkipTrailingBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

constexpr bool SameLetter(char a, char b) { return LowerCase(a) == LowerCase(b); }

// The letters of Windows-1252 outside Latin-1's regular block, as upper and lower case.
constexpr std::pair<char32_t, char32_t> kIrregularLetters[] = {{U'Š', U'š'}, {U'Œ', U'œ'}, {U'Ž', U'ž'}, {U'Ÿ', U'ÿ'}};
// Holds for a to z and for the regular Latin-1 letters, as é (U+00E9) and É (U+00C9), but not for
// the pairs above: Š and š are 1 apart.
constexpr char32_t kCaseDistance = U'a' - U'A';

char32_t UpperLetter(char32_t c) {
  // The sign ÷ lies among the lower-case letters, as far from × as é from É, and must not turn
  // into it. ß lies just before à and stays as it is.
  if ((c >= U'a' && c <= U'z') || (c >= U'à' && c <= U'þ' && c != U'÷')) return c - kCaseDistance;
  for (const auto& [upper, lower] : kIrregularLetters) {
    if (c == lower) return upper;
  }
  return c;
}

char32_t LowerLetter(char32_t c) {
  if ((c >= U'A' && c <= U'Z') || (c >= U'À' && c <= U'Þ' && c != U'×')) return c + kCaseDistance;
  for (const auto& [upper, lower] : kIrregularLetters) {
    if (c == upper) return lower;
  }
  return c;
}

std::string MapCharacters(std::string_view text, char32_t (*map)(char32_t)) {
  std::string result;
  result.reserve(text.size());
  // The loop has no step of its own: NextCharacter moves offset past the character that it
  // returns.
  for (std::size_t offset = 0; offset < text.size();) AppendCharacter(result, map(NextCharacter(text, offset)));
  return result;
}

// `find` takes the offset to search from and returns that of the next match, or kNotFound. It sees
// the original text alone, so inserted text is not replaced again: "aaa" with "aa" to "b" gives
// "ba".
template <class Find>
std::string ReplaceFound(std::string_view text, std::string_view from, std::string_view to, Find find) {
  // An empty `from` would be found again and again without `done` moving on, and the loop would
  // not end.
  if (from.empty()) return std::string(text);
  std::string result;
  result.reserve(text.size());
  std::size_t done = 0;
  for (std::size_t at = find(done); at != kNotFound; at = find(done)) {
    result.append(text.substr(done, at - done)).append(to);
    done = at + from.size();
  }
  result.append(text.substr(done));
  return result;
}

}  // namespace

// all_of holds for an empty text, hence the separate test.
bool IsDigits(std::string_view text) { return !text.empty() && std::ranges::all_of(text, IsDigit); }

bool IsLettersAndDigits(std::string_view text) { return !text.empty() && std::ranges::all_of(text, IsLetterOrDigit); }

std::string OnlyDigits(std::string_view text) {
  std::string digits(text);
  std::erase_if(digits, [](char c) { return !IsDigit(c); });
  return digits;
}

std::size_t Length(std::string_view text) { return text.size() - std::ranges::count_if(text, IsContinuation); }

std::string Copy(std::string_view text, std::ptrdiff_t index, std::ptrdiff_t count) {
  // An index below 1 starts at the first character and does not shorten the count: Copy("abc", -1,
  // 2) gives "ab".
  if (index > 1) text.remove_prefix(BytesOf(text, index - 1));
  return LeftStr(text, count);
}

// The size in bytes is never less than the number of characters, so as a count it reaches the end.
std::string Copy(std::string_view text, std::ptrdiff_t index) { return Copy(text, index, std::ssize(text)); }

std::string LeftStr(std::string_view text, std::ptrdiff_t count) {
  return std::string(count >= std::ssize(text) ? text : text.substr(0, BytesOf(text, count)));
}

std::string Excerpt(std::string_view text, std::size_t longest) {
  const std::size_t bytes = BytesOf(text, static_cast<std::ptrdiff_t>(longest));
  return bytes >= text.size() ? std::string(text) : Concat(text.substr(0, bytes), "...");
}

std::string RightStr(std::string_view text, std::ptrdiff_t count) {
  // For the last 2 characters of "ação" the index is 4 - 2 + 1 = 3, which gives "ão". A count
  // above the length gives an index below 1, which Copy takes as the start.
  return count <= 0 ? "" : Copy(text, static_cast<std::ptrdiff_t>(Length(text)) - count + 1);
}

std::size_t Pos(std::string_view part, std::string_view text) {
  const std::size_t at = part.empty() ? kNotFound : text.find(part);
  // The byte offset becomes a position by counting the characters before it: "o" lies at byte 5 of
  // "ação", behind 3 characters, so at position 4.
  return at == kNotFound ? 0 : Length(text.substr(0, at)) + 1;
}

std::string PadLeft(std::string_view text, std::size_t length, char fill) {
  // min keeps the unsigned difference from wrapping when the text is longer than `length`; the
  // fill is then empty.
  return std::string(length - std::min(length, Length(text)), fill).append(text);
}

std::string PadRight(std::string_view text, std::size_t length, char fill) {
  return std::string(text).append(length - std::min(length, Length(text)), fill);
}

std::string_view TrimView(std::string_view text) { return SkipTrailingBlanks(SkipLeadingBlanks(text)); }
std::string Trim(std::string_view text) { return std::string(TrimView(text)); }
std::string TrimLeft(std::string_view text) { return std::string(SkipLeadingBlanks(text)); }
std::string TrimRight(std::string_view text) { return std::string(SkipTrailingBlanks(text)); }

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperCase(c);
  return result;
}

std::string LowerCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = LowerCase(c);
  return result;
}

bool SameText(std::string_view a, std::string_view b) {
  // std::equal reads as many bytes of b as a has, so the sizes must be compared first.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameLetter);
}

bool StartsText(std::string_view text, std::string_view prefix) {
  // substr stops at the end of a shorter text, and SameText then fails on the sizes.
  return SameText(text.substr(0, prefix.size()), prefix);
}

bool EndsText(std::string_view text, std::string_view suffix) {
  // The size is tested first, since the subtraction would otherwise wrap and substr would throw.
  return text.size() >= suffix.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}

bool ContainsText(std::string_view text, std::string_view part) { return FindText(text, part) != kNotFound; }

std::size_t FindText(std::string_view text, std::string_view part, std::size_t from) {
  // In this order the subtraction cannot wrap, nor can the one that gives `last` below.
  if (from > text.size() || part.size() > text.size() - from) return kNotFound;
  if (part.empty()) return from;
  // Horspool's search: the last byte of each place tried tells how far the next may lie, so that a long text, as a
  // batch, is mostly skipped. A shift is at most the table's bound, which only makes it shorter.
  std::array<std::uint8_t, 256> shifts;
  const auto most = static_cast<std::uint8_t>(std::min<std::size_t>(part.size(), UINT8_MAX));
  shifts.fill(most);
  // The last byte is left out, since its shift would be 0 and the search would stand still. Later
  // places overwrite earlier ones with smaller shifts, so no match is jumped over: "nota" gives n
  // 3, o 2, t 1, and 4 for the rest, a included. In a part of over 255 bytes the loop starts 255
  // from the end, where the shift, 254, still fits.
  for (std::size_t i = part.size() - std::min<std::size_t>(part.size(), most); i + 1 < part.size(); ++i) {
    const auto shift = static_cast<std::uint8_t>(part.size() - 1 - i);
    shifts[static_cast<unsigned char>(LowerCase(part[i]))] = shift;
    shifts[static_cast<unsigned char>(UpperCase(part[i]))] = shift;
  }
  const std::size_t last = text.size() - part.size();
  for (std::size_t at = from; at <= last; at += shifts[static_cast<unsigned char>(text[at + part.size() - 1])]) {
    const bool ends_alike = SameLetter(text[at + part.size() - 1], part.back()) && SameLetter(text[at], part.front());
    if (ends_alike && SameText(text.substr(at, part.size()), part)) return at;
  }
  return kNotFound;
}

std::size_t TextHash::operator()(std::string_view text) const {
  // FNV-1a, with the bit that tells the cases apart always set.
  std::size_t hash = 0xcbf29ce484222325;
  // Texts that SameText finds equal must hash alike. The bit also merges a few other pairs, as [
  // and {, which costs only a collision, since TextEqual tells them apart.
  for (const char c : text) hash = (hash ^ (static_cast<unsigned char>(c) | 0x20U)) * 0x100000001b3;
  return hash;
}

std::string AnsiUpperCase(std::string_view text) { return MapCharacters(text, UpperLetter); }
std::string AnsiLowerCase(std::string_view text) { return MapCharacters(text, LowerLetter); }
bool AnsiSameText(std::string_view a, std::string_view b) { return AnsiUpperCase(a) == AnsiUpperCase(b); }

bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> choices) {
  return std::ranges::find(choices, text) != choices.end();
}

std::size_t CountOccurrences(std::string_view text, std::string_view part) {
  if (part.empty()) return 0;
  std::size_t count = 0;
  // Going on behind the whole match keeps occurrences apart: "aaaa" holds "aa" twice.
  for (std::size_t at = text.find(part); at != kNotFound; at = text.find(part, at + part.size())) ++count;
  return count;
}

std::string_view Between(std::string_view text, std::string_view open, std::string_view close) {
  const std::size_t start = text.find(open);
  if (start == kNotFound) return {};
  // `close` is looked for only behind `open`, so both may be the same text, as a quote.
  text.remove_prefix(start + open.size());
  const std::size_t end = text.find(close);
  return end == kNotFound ? std::string_view() : text.substr(0, end);
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  return ReplaceFound(text, from, to, [&](std::size_t start) { return text.find(from, start); });
}

std::string ReplaceAllText(std::string_view text, std::string_view from, std::string_view to) {
  return ReplaceFound(text, from, to, [&](std::size_t start) { return FindText(text, from, start); });
}

std::string ReplaceFirst(std::string_view text, std::string_view from, std::string_view to) {
  // Only the first search starts at 0, since `done` then lies behind a non-empty `from`; the
  // second gets kNotFound and ends the loop.
  return ReplaceFound(text, from, to, [&](std::size_t start) { return start == 0 ? text.find(from) : kNotFound; });
}

std::string ReplaceEach(std::string_view text, std::span<const Replacement> replacements) {
  std::array<bool, 256> can_start{};
  for (const auto& [from, to] : replacements) {
    // Marks the bytes with which a replaced text can begin, so that the list is searched only at
    // those places.
    if (!from.empty()) can_start[static_cast<unsigned char>(from.front())] = true;
  }
  std::string result;
  result.reserve(text.size());
  std::size_t done = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!can_start[static_cast<unsigned char>(text[at])]) continue;
    const auto found = std::ranges::find_if(replacements, [&](const Replacement& replacement) {
      return !replacement.first.empty() && text.substr(at).starts_with(replacement.first);
    });
    if (found == replacements.end()) continue;
    result.append(text.substr(done, at - done)).append(found->second);
    done = at + found->first.size();
    // The loop's ++at then lands on `done`, right behind the match. `done` is at least 1, as an
    // empty text never matches.
    at = done - 1;
  }
  result.append(text.substr(done));
  return result;
}

std::string ReplaceEach(std::string_view text, std::initializer_list<Replacement> replacements) {
  return ReplaceEach(text, std::span(replacements.begin(), replacements.size()));
}

std::string RemoveChars(std::string_view text, std::string_view chars) {
  std::array<bool, 256> unwanted{};
  // The table holds single bytes, so a character of several bytes in `chars` would damage others:
  // ç and ã share their first byte.
  for (const char c : chars) unwanted[static_cast<unsigned char>(c)] = true;
  std::string result(text);
  std::erase_if(result, [&](char c) { return unwanted[static_cast<unsigned char>(c)]; });
  return result;
}

std::string QuotedStr(std::string_view text) { return Concat("'", ReplaceAll(text, "'", "''"), "'"); }

std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  // An empty separator would be found at 0 without end, so it leaves the text as one piece.
  for (std::size_t at = separator.empty() ? kNotFound : text.find(separator); at != kNotFound;
       at = text.find(separator)) {
    pieces.push_back(text.substr(0, at));
    text.remove_prefix(at + separator.size());
  }
  pieces.push_back(text);
  return pieces;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto line_break = std::ranges::find_if(text, [](char c) { return c == '\r' || c == '\n'; });
    // The new line's own size moves the text on to the break, which is removed next. An empty line
    // between two breaks is kept.
    text.remove_prefix(lines.emplace_back(text.begin(), line_break).size());
    if (!text.empty()) text.remove_prefix(text.starts_with(kCrLf) ? 2 : 1);
  }
  return lines;
}

}  // namespace kmr::platform
