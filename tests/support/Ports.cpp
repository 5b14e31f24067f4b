#include "tests/support/Ports.h"

#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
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

int FreePort() {
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const Finally release([&] { close(probe); });
  sockaddr_in address = Loopback(0);
  auto* const generic = reinterpret_cast<sockaddr*>(&address);
  socklen_t size = sizeof address;
  if (bind(probe, generic, size) != 0 || getsockname(probe, generic, &size) != 0) throw Exception("no free port");
  return ntohs(address.sin_port);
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
