/*
 * Gives the commands their input, answers, failures and prompts, over the platform's console and
 * input functions.
 */
#include "host/commands/Terminal.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

#include "platform/runtime/Console.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/Text.h"

namespace kmr::host {

using namespace platform;

std::string ReadInput(std::string_view file) { return DecodeDocument(platform::ReadInput(file)); }

void PrintAnswer(std::string_view text) {
  WriteStandardOutput(ReplaceAll(text, kCrLf, "\n") + (text.ends_with('\n') ? "" : "\n"));
}

void PrintFailure(std::string_view message) { platform::PrintFailure(kProgram, message); }

std::optional<std::string> Prompt(std::string_view question, bool secret) {
  termios saved{};
  const bool hidden = secret && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (hidden) {
    termios silent = saved;
    // ECHO off hides what is typed, while ECHONL still shows the Enter, so the cursor moves on.
    silent.c_lflag = (silent.c_lflag & ~ECHO) | ECHONL;
    tcsetattr(STDIN_FILENO, TCSANOW, &silent);
  }
  std::cout << question << std::flush;
  std::string line;
  const bool answered = static_cast<bool>(std::getline(std::cin, line));
  // Restored at the end of input too, or the user's shell would be left without echo.
  if (hidden) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  // Only a line typed at a terminal brings its own line break on screen; piped input and the end
  // of input need one written.
  if (!answered || !isatty(STDIN_FILENO)) std::cout << '\n';
  return answered ? std::optional(DecodeText(line)) : std::nullopt;
}

}  // namespace kmr::host
