#include "platform/runtime/Console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <exception>
#include <iostream>
#include <new>

#include "platform/runtime/Exception.h"
#include "platform/runtime/System.h"

namespace kmr::platform {

void FillClosedStandardStreams() noexcept {
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is taken, which is this one once those below it are open.
    const int opened = open("/dev/null", O_RDONLY | O_NOCTTY);
    if (opened >= 0 && opened != stream) {
      dup2(opened, stream);
      close(opened);
    }
  }
}

void WriteStandardOutput(std::string_view text) {
  std::cout << text << std::flush;
  if (!std::cout) throw EInOutError("Não foi possível escrever na saída padrão.");
}

void PrintFailure(std::string_view program, std::string_view message) {
  std::cerr << program << ": " << message << '\n';
}

int RunMain(std::string_view program, const std::function<int()>& body) {
  FillClosedStandardStreams();
  UseOneHeapUnderMemoryLimit();
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return body();
  } catch (const std::exception& error) {
    PrintFailure(program, UserMessage(error));
  }
  return kFailureExitCode;
}

}  // namespace kmr::platform
