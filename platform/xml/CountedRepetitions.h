#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kmr::platform {

// The longest text that one counted repetition is written out to; one that would be longer stays counted.
inline constexpr std::size_t kLongestWrittenOut = 4096;

// The XSD regular expression `pattern` with each counted repetition written out, as libxml2 judges those right:
// a{2,4} becomes aa(aa?)?, a{3,} becomes aaaa*. The library's counters mix up the repetitions of one alternation,
// so that [0-9]{2}|[0-9]{8} takes nine digits and a{2}|a{3} refuses two. Everything else is kept as written; so is
// a pattern that is not well formed, whose fault the library reports as before. Never throws.
std::string WriteOutCountedRepetitions(std::string_view pattern);

}  // namespace kmr::platform
