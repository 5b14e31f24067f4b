#include "platform/runtime/Process.h"

#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <span>
#include <system_error>
#include <thread>

#include "platform/runtime/Descriptor.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Finally.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/System.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

using namespace std::chrono_literals;

constexpr int kSignalExitBase = 128;

// A child's standard stream. Unlike a pipe, a file in memory never fills up or breaks, and does not keep us waiting
// for a viewer that the child has left running.
class Stream {
 public:
  explicit Stream(std::string_view content = {}) : file_(memfd_create("stream", MFD_CLOEXEC)) {
    if (!file_ || pwrite(file_.Number(), content.data(), content.size(), 0) != std::ssize(content)) {
      throw EProcessError("Não foi possível preparar a entrada e a saída de um programa");
    }
  }

  int Number() const { return file_.Number(); }
  std::string Content() const { return ReadFile(Format("/proc/self/fd/%d", Number())); }

 private:
  Descriptor file_;
};

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& overrides) {
  std::vector<std::string> entries = overrides;
  for (char** inherited = environ; *inherited != nullptr; ++inherited) {
    const std::string_view entry = *inherited;
    const std::string_view name = entry.substr(0, entry.find('=') + 1);
    if (std::ranges::none_of(overrides, [&](const std::string& other) { return other.starts_with(name); })) {
      entries.emplace_back(entry);
    }
  }
  return entries;
}

std::vector<char*> NullTerminated(const std::vector<std::string>& texts) {
  std::vector<char*> pointers(texts.size() + 1, nullptr);
  std::ranges::transform(texts, pointers.begin(), [](const auto& text) { return const_cast<char*>(text.c_str()); });
  return pointers;
}

// `streams` become the child's descriptors 0, 1, 2, as far as they go.
pid_t Start(const std::vector<std::string>& arguments, const RunOptions& options, std::span<const Stream> streams) {
  if (arguments.empty()) throw EProcessError("Nenhum programa foi informado");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const Finally destroy_actions([&] { posix_spawn_file_actions_destroy(&actions); });
  for (int number = 0; const Stream& stream : streams) {
    posix_spawn_file_actions_adddup2(&actions, stream.Number(), number++);
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  if (!options.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, ResolvePath(options.folder).c_str());

  const std::vector<std::string> environment = EnvironmentWith(options.environment);
  pid_t child = 0;
  const int error = posix_spawnp(&child, arguments.front().c_str(), &actions, nullptr, NullTerminated(arguments).data(),
                                 NullTerminated(environment).data());
  if (error != 0) {
    throw EProcessError(Fmt("Não foi possível executar \"%s\": %s", arguments.front(), SystemErrorText(error)));
  }
  return child;
}

void Reap(pid_t child) {
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) continue;
}

void Kill(pid_t child) {
  kill(child, SIGKILL);
  Reap(child);
}

// The exit code, or nothing while the child is still running at the time-out.
std::optional<int> WaitForExit(pid_t child, std::string_view program, std::chrono::milliseconds time_out) {
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  for (pid_t ended = 0; (ended = waitpid(child, &status, WNOHANG)) != child;) {
    if (ended < 0) throw EProcessError(Fmt("Não foi possível aguardar o fim de \"%s\"", program));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (elapsed > time_out) return std::nullopt;
    std::this_thread::sleep_for(std::clamp<std::chrono::nanoseconds>(elapsed / 100, 100us, 20ms));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : kSignalExitBase + WTERMSIG(status);
}

void RequireSuccess(std::string_view program, int exit_code, std::string_view errors) {
  if (exit_code == 0) return;
  throw EProcessError(Fmt("\"%s\" terminou com o código %d: %s", program, exit_code, TrimView(errors)));
}

}  // namespace

ProgramResult CaptureProgram(const std::vector<std::string>& arguments, const RunOptions& options) {
  const Stream streams[] = {Stream(options.input), Stream(), Stream()};
  const pid_t child = Start(arguments, options, streams);
  const std::optional<int> exit_code = WaitForExit(child, arguments.front(), options.time_out);
  if (!exit_code) {
    Kill(child);
    throw EProcessError(Fmt("\"%s\" não terminou a tempo", arguments.front()));
  }
  return {
      .exit_code = *exit_code, .output = streams[STDOUT_FILENO].Content(), .errors = streams[STDERR_FILENO].Content()};
}

std::string RunProgram(const std::vector<std::string>& arguments, const RunOptions& options) {
  ProgramResult result = CaptureProgram(arguments, options);
  RequireSuccess(arguments.front(), result.exit_code, result.errors);
  return std::move(result.output);
}

void LaunchProgram(const std::vector<std::string>& arguments, std::chrono::milliseconds patience) {
  const Stream streams[] = {Stream(), Stream(), Stream()};
  const pid_t child = Start(arguments, {}, streams);
  if (const std::optional<int> exit_code = WaitForExit(child, arguments.front(), patience)) {
    RequireSuccess(arguments.front(), *exit_code, streams[STDERR_FILENO].Content());
  } else {
    try {
      std::thread(Reap, child).detach();
    } catch (const std::system_error&) {
      // No thread to be had: the child stays a zombie until this process ends, and is then reaped by the system.
    }
  }
}

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& arguments, const RunOptions& options) {
  const Stream input[] = {Stream(options.input)};
  process_id_ = Start(arguments, options, input);
}

BackgroundProgram::~BackgroundProgram() { Kill(process_id_); }

}  // namespace kmr::platform
