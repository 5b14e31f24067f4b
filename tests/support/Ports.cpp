#include "tests/support/Ports.h"

#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include "platform/runtime/Exception.h"
#include "platform/runtime/Finally.h"

namespace kmr::test {

using namespace platform;
using namespace std::chrono_literals;

namespace {

sockaddr_in Loopback(int port) {
  return {.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
}

bool Accepts(int port) {
  const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const Finally release([&] { close(client); });
  const sockaddr_in address = Loopback(port);
  return connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace

// Below the kernel's ephemeral range, which bind(0) and outgoing connections draw from: a port found free there could
// be taken by another test's server before ours binds it, and a client would then speak to the wrong one.
int FreePort() {
  constexpr int kFirst = 10000, kLast = 32767;
  static std::mt19937 random{std::random_device{}()};
  static std::mutex lock;
  for (int attempt = 0; attempt < 100; ++attempt) {
    int port;
    {
      const std::lock_guard guard(lock);
      port = std::uniform_int_distribution(kFirst, kLast)(random);
    }
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const Finally release([&] { close(probe); });
    const sockaddr_in address = Loopback(port);
    if (bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return port;
  }
  throw Exception("no free port");
}

void WaitForPort(int port) {
  const auto limit = std::chrono::steady_clock::now() + 30s;
  while (!Accepts(port)) {
    if (std::chrono::steady_clock::now() > limit) throw Exception(Fmt("nobody listens on port %d", port));
    std::this_thread::sleep_for(20ms);
  }
}

std::vector<std::string> ServerCommand(std::vector<std::string> command) {
  command.insert(command.begin(), {"setpriv", "--pdeathsig", "KILL", "--"});
  return command;
}

}  // namespace kmr::test
