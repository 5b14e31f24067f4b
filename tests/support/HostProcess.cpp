/*
 * Drives a test host in a child process over a socket pair that serves as the child's standard
 * input and output. Answer sends one line per request and ReadLine collects the one line that
 * comes back; the other requests are built on Answer. Nothing numbers the requests, so a second
 * one must wait for the first one's reply.
 */
#include "tests/support/HostProcess.h"

#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <csignal>

#include "platform/crypto/Secrets.h"
#include "platform/runtime/Descriptor.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Text.h"

namespace kmr::test {

using namespace platform;

HostProcess::HostProcess(const std::string& folder) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) throw Exception("No socket for the host");
  socket_ = ends[0];
  // Our copy of the host's end closes when the constructor returns. If it stayed open, reading
  // would not report the end of the stream when the host dies.
  const Descriptor hosts_end(ends[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, hosts_end.Number(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, hosts_end.Number(), STDOUT_FILENO);
  // Closes descriptors from 3 up in the child; it keeps our standard error for its messages.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  std::string words[] = {KESTRUM_TEST_HOST, folder, SecretKeyFile()};
  char* const arguments[] = {words[0].data(), words[1].data(), words[2].data(), nullptr};
  const int error = posix_spawn(&process_id_, arguments[0], &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    // A constructor that throws gets no destructor call, so the socket is closed here.
    close(socket_);
    throw Exception("Cannot start " + words[0]);
  }
}

HostProcess::~HostProcess() {
  Kill();
  // Until this wait the kernel keeps the process number reserved, even for a dead host, so Kill
  // cannot hit a stranger.
  waitpid(process_id_, nullptr, 0);
  close(socket_);
}

std::string HostProcess::Answer(std::string_view key, const host::TFields& fields) const {
  std::string line = EncodeBase64(key);
  // Base64 keeps spaces and line ends in the data from breaking the line apart: a field bytes=100
  // adds " Ynl0ZXM= MTAw".
  for (const auto& [name, value] : fields) line += Concat(" ", EncodeBase64(name), " ", EncodeBase64(value));
  line += '\n';
  // Without MSG_NOSIGNAL, writing to a dead host would raise SIGPIPE and end the test program.
  if (send(socket_, line.data(), line.size(), MSG_NOSIGNAL) != std::ssize(line)) throw EHostDied("The host is gone");
  return DecodeBase64(ReadLine());
}

std::string HostProcess::Validate(std::string_view document) const {
  return Answer("kmrValidacaoPersonalizada", {{"XML", std::string(document)}, {"Login", "demo"}, {"CodProduto", "1"}});
}

std::string HostProcess::DownloadRules(const std::string& server, const std::string& folder) const {
  return Answer(kDownloadRules, {{"server", server}, {"folder", folder}});
}

void HostProcess::LimitFiles(std::int64_t bytes, Beyond beyond) const {
  Answer(kLimitFiles, {{"bytes", std::to_string(bytes)}, {"fatal", beyond == Beyond::kDies ? "true" : "false"}});
}

void HostProcess::LimitMemory(std::optional<std::int64_t> more) const {
  // An empty text lifts the cap, while "0" allows no growth at all.
  Answer(kLimitMemory, {{"more", more ? std::to_string(*more) : ""}});
}

void HostProcess::Kill() const { kill(process_id_, SIGKILL); }

std::string HostProcess::ReadLine() const {
  constexpr int kPatienceMs = 60'000;
  std::string line;
  while (!line.ends_with('\n')) {
    pollfd input{.fd = socket_, .events = POLLIN, .revents = 0};
    // The minute applies to each wait, not to the whole answer. A failed or interrupted poll
    // throws as well.
    if (poll(&input, 1, kPatienceMs) != 1) throw Exception("The host does not answer");
    char buffer[4096];
    const ssize_t count = read(socket_, buffer, sizeof buffer);
    if (count <= 0) throw EHostDied("The host ended before answering");
    line.append(buffer, count);
  }
  line.pop_back();
  return line;
}

}  // namespace kmr::test
