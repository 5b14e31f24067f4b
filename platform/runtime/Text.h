#pragma once

// Routines on UTF-8 text. Length, Copy, Pos and the pads count characters; the rest work on bytes, which is the same
// for whole characters. A returned view points into the argument. Nothing here throws, even on ill-formed UTF-8.

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kmr::platform {

inline constexpr std::string_view kCrLf = "\r\n";
inline constexpr std::size_t kNotFound = std::string_view::npos;

// --- Characters

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsLetterOrDigit(char c) { return IsLetter(c) || IsDigit(c); }
constexpr bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
constexpr char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char LowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the text is not empty and holds only ASCII digits, or only ASCII letters and digits.
bool IsDigits(std::string_view text);
bool IsLettersAndDigits(std::string_view text);

std::string OnlyDigits(std::string_view text);

// --- Counting in characters

std::size_t Length(std::string_view text);

// Up to `count` characters from the 1-based `index`; both are clamped to the text.
std::string Copy(std::string_view text, std::ptrdiff_t index, std::ptrdiff_t count);
std::string Copy(std::string_view text, std::ptrdiff_t index);
std::string LeftStr(std::string_view text, std::ptrdiff_t count);
std::string RightStr(std::string_view text, std::ptrdiff_t count);

// What a message or a log quotes of a value that may be of any length: its first `longest` characters, followed by
// "..." when there were more.
inline constexpr std::size_t kLongestExcerpt = 100;
inline constexpr std::size_t kLongestQuotedPath = 300;  // for a path, which names its file only when whole
std::string Excerpt(std::string_view text, std::size_t longest = kLongestExcerpt);

// The 1-based position of the first `part`; 0 when it is absent or empty.
std::size_t Pos(std::string_view part, std::string_view text);

// Neither cuts a text that is already longer.
std::string PadLeft(std::string_view text, std::size_t length, char fill = ' ');
std::string PadRight(std::string_view text, std::size_t length, char fill = ' ');

// --- Trimming, of all codes up to 32

std::string_view TrimView(std::string_view text);
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

// --- Letter case, of a to z only

std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);
bool StartsText(std::string_view text, std::string_view prefix);
bool EndsText(std::string_view text, std::string_view suffix);
bool ContainsText(std::string_view text, std::string_view part);

// The byte offset of `part` at or after `from`, or kNotFound.
std::size_t FindText(std::string_view text, std::string_view part, std::size_t from = 0);

// For unordered containers whose keys ignore case; both accept views.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const;
};
struct TextEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return SameText(a, b); }
};

// --- Letter case, of the accented letters of Windows-1252 too

std::string AnsiUpperCase(std::string_view text);
std::string AnsiLowerCase(std::string_view text);
bool AnsiSameText(std::string_view a, std::string_view b);

// --- Searching and replacing

inline bool Contains(std::string_view text, std::string_view part) { return text.find(part) != kNotFound; }
bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> choices);

// Occurrences that do not overlap; an empty `part` has none.
std::size_t CountOccurrences(std::string_view text, std::string_view part);

// The text between the first `open` and the next `close`; empty when either is absent.
std::string_view Between(std::string_view text, std::string_view open, std::string_view close);

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
std::string ReplaceAllText(std::string_view text, std::string_view from, std::string_view to);  // ignores case
std::string ReplaceFirst(std::string_view text, std::string_view from, std::string_view to);

// Replaces several texts in one pass, so that an inserted value is never scanned again. Where two match at the same
// place, the one listed first wins.
using Replacement = std::pair<std::string_view, std::string_view>;
std::string ReplaceEach(std::string_view text, std::span<const Replacement> replacements);
std::string ReplaceEach(std::string_view text, std::initializer_list<Replacement> replacements);

// Without any of the given ASCII characters.
std::string RemoveChars(std::string_view text, std::string_view chars);

// In single quotes, with the inner ones doubled.
std::string QuotedStr(std::string_view text);

// --- Splitting and joining

// Empty pieces are kept: n separators give n + 1 pieces.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator);

// Splits at CR LF, CR and LF. A final break adds no line, and an empty text has none.
std::vector<std::string_view> SplitLines(std::string_view text);

template <class Range>
std::string Join(const Range& pieces, std::string_view separator) {
  std::string result;
  std::string_view before;
  for (const auto& piece : pieces) result.append(std::exchange(before, separator)).append(piece);
  return result;
}

// Joins strings, views and literals with one allocation.
template <class... Pieces>
std::string Concat(const Pieces&... pieces) {
  std::string result;
  result.reserve((std::string_view(pieces).size() + ...));
  (result.append(pieces), ...);
  return result;
}

}  // namespace kmr::platform
