#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kmr::platform {

// A match, as views into the searched text.
struct RegexMatch {
  // Group 0 is the whole match; a group that took no part is empty.
  std::string_view operator[](std::size_t group) const { return group < groups.size() ? groups[group] : ""; }

  std::size_t begin = 0;  // byte offsets of the whole match
  std::size_t end = 0;
  std::vector<std::string_view> groups;
};

// A compiled Perl-style pattern, to be kept in a `static const` and shared by all threads. It matches characters, and
// only LF is a newline, so "." takes a CR. Options are written inline: "(?i)", "(?s)", "(?m)".
// A bad pattern, or a match that exhausts the engine's limits, throws ERegexError; a lack of memory std::bad_alloc.
class Regex {
 public:
  explicit Regex(std::string_view pattern);

  // A pattern that matches exactly `text`.
  static std::string Escape(std::string_view text);

  // Whether the pattern matches anywhere in the text.
  bool IsMatch(std::string_view text) const;

  // The first match at or after the byte offset `from`.
  std::optional<RegexMatch> Find(std::string_view text, std::size_t from = 0) const;
  std::vector<RegexMatch> FindAll(std::string_view text) const;

  // One group of the first match; empty without a match.
  std::string Extract(std::string_view text, std::size_t group = 1) const;

  // Replaces every match, by a literal text or by what the function makes of it.
  std::string Replace(std::string_view text, std::string_view replacement) const;
  std::string Replace(std::string_view text, const std::function<std::string(const RegexMatch&)>& replacement) const;

 private:
  struct Code;
  std::shared_ptr<const Code> code_;
};

}  // namespace kmr::platform
