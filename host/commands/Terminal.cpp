#include "host/commands/Terminal.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <sstream>

#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Text.h"

namespace kmr::host {

using namespace platform;

std::string ReadInput(std::string_view file) {
  if (file != "-") return ReadTextFile(file);
  std::ostringstream bytes;
  bytes << std::cin.rdbuf();
  return DecodeText(bytes.view());
}

void PrintAnswer(std::string_view text) {
  std::cout << ReplaceAll(text, kCrLf, "\n") << (text.ends_with('\n') ? "" : "\n") << std::flush;
  if (!std::cout) throw EInOutError("Não foi possível escrever na saída padrão.");
}

void PrintFailure(std::string_view message) { std::cerr << "kestrum: " << message << '\n'; }

std::optional<std::string> Prompt(std::string_view question, bool secret) {
  termios saved{};
  const bool hidden = secret && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (hidden) {
    termios silent = saved;
    silent.c_lflag = (silent.c_lflag & ~ECHO) | ECHONL;
    tcsetattr(STDIN_FILENO, TCSANOW, &silent);
  }
  std::cout << question << std::flush;
  std::string line;
  const bool answered = static_cast<bool>(std::getline(std::cin, line));
  if (hidden) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  if (!answered || !isatty(STDIN_FILENO)) std::cout << '\n';
  return answered ? std::optional(DecodeText(line)) : std::nullopt;
}

}  // namespace kmr::host
