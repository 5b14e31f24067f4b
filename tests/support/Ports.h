#pragma once

// For servers that a test starts as programs of their own.

namespace kmr::test {

// A TCP port of 127.0.0.1 on which nobody listens.
int FreePort();

// Returns once that port accepts a connection, and throws after 30 s.
void WaitForPort(int port);

}  // namespace kmr::test
