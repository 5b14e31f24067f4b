#include "host/commands/Terminal.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

#include "platform/runtime/Console.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::host {

using namespace platform;

namespace {

// An XML document says that it is UTF-8 by its declaration, or by having none.
bool XmlQueDeclaraUtf8(std::string_view bytes) {
  static const Regex kDeclaracao(R"(^\s*<\?xml[^>]*?encoding\s*=\s*["']([^"']*))");
  if (!TrimView(WithoutBom(bytes)).starts_with('<')) return false;
  const std::string codificacao = kDeclaracao.Extract(WithoutBom(bytes));
  return codificacao.empty() || SameText(codificacao, "UTF-8");
}

}  // namespace

std::string ReadInput(std::string_view file) {
  std::string bytes = platform::ReadInput(file);
  // UTF-8, as nearly every input is, goes on as it was read, checked once and not copied. UTF-16 is not valid UTF-8.
  if (IsValidUtf8(bytes)) {
    if (bytes.starts_with(kUtf8Bom)) bytes.erase(0, kUtf8Bom.size());
    return bytes;
  }
  // Given as it is, so that the validator says that its bytes are not what it declares rather than judge a text that
  // was read in another code page.
  if (XmlQueDeclaraUtf8(bytes)) return bytes;
  return DecodeText(bytes);
}

void PrintAnswer(std::string_view text) {
  WriteStandardOutput(ReplaceAll(text, kCrLf, "\n") + (text.ends_with('\n') ? "" : "\n"));
}

void PrintFailure(std::string_view message) { platform::PrintFailure(kProgram, message); }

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
