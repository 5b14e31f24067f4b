#pragma once

// For servers that a test starts as programs of their own.

#include <string>
#include <vector>

namespace kmr::test {

// `command`, made to end with the thread that starts it. A test that crashes would otherwise leave its servers
// running, and holding its output open keeps the test runner waiting for ever.
std::vector<std::string> ServerCommand(std::vector<std::string> command);

// A TCP port of 127.0.0.1 on which nobody listens, outside the range that the kernel hands out by itself.
int FreePort();

// Returns once that port accepts a connection, and throws after 30 s.
void WaitForPort(int port);

}  // namespace kmr::test
