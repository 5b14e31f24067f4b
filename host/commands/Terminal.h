#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kmr::host {

inline constexpr std::string_view kProgram = "kestrum";

// The text of a file, or of the standard input for "-", as DecodeDocument reads it (platform/runtime/Encoding.h). One
// that passes the input's bound is refused (platform/runtime/Input.h).
std::string ReadInput(std::string_view file);

// Writes the text with Unix line ends, and a final one. Throws when the output does not take it.
void PrintAnswer(std::string_view text);

void PrintFailure(std::string_view message);

// Shows the question and reads one line, without echo when it is a secret. Nothing at the end of the input.
std::optional<std::string> Prompt(std::string_view question, bool secret);

}  // namespace kmr::host
