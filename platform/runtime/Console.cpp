#include "platform/runtime/Console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <exception>
#include <iostream>
#include <mutex>
#include <new>
#include <string>
#include <utility>

#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/System.h"

namespace kmr::platform {
namespace {

struct ProgressLine {
  std::mutex mutex;
  std::string program;  // set by RunMain: no other program shows the line
  bool shown = false;
  std::chrono::steady_clock::time_point drawn;
};

ProgressLine& Progress() {
  static ProgressLine line;
  return line;
}

// With the line's lock held.
void Wipe(ProgressLine& line) {
  if (!std::exchange(line.shown, false)) return;
  std::cerr << "\r\033[K" << std::flush;
}

void WipeProgress() noexcept {
  ProgressLine& line = Progress();
  const std::scoped_lock lock(line.mutex);
  Wipe(line);
}

}  // namespace

void ReportProgress(std::size_t done, std::size_t total, std::string_view things) noexcept {
  ProgressLine& line = Progress();
  const std::scoped_lock lock(line.mutex);
  if (line.program.empty() || !isatty(STDERR_FILENO)) return;
  const auto now = std::chrono::steady_clock::now();
  if (line.shown && now - line.drawn < std::chrono::milliseconds(100)) return;
  try {
    std::cerr << "\r" << line.program << ": " << Format("%d de %d %s", done, total, things) << "\033[K" << std::flush;
    line.shown = true;
    line.drawn = now;
  } catch (...) {
    // A line that cannot be drawn changes nothing of the work.
  }
}

void EndProgress() noexcept { WipeProgress(); }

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
  WipeProgress();
  std::cout << text << std::flush;
  if (!std::cout) throw EInOutError("Não foi possível escrever na saída padrão.");
}

void PrintFailure(std::string_view program, std::string_view message) {
  WipeProgress();
  std::cerr << program << ": " << message << '\n';
}

int RunMain(std::string_view program, const std::function<int()>& body) {
  FillClosedStandardStreams();
  UseOneHeapUnderMemoryLimit();
  try {
    {
      ProgressLine& line = Progress();
      const std::scoped_lock lock(line.mutex);
      line.program = program;
    }
    const int exit_code = body();
    EndProgress();
    return exit_code;
  } catch (const std::exception& error) {
    PrintFailure(program, UserMessage(error));
  }
  return kFailureExitCode;
}

}  // namespace kmr::platform
