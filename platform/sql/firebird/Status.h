#pragma once

#include <cstdint>
#include <string_view>

namespace kmr::platform {

// An attachment, a transaction, a statement or a blob of the client library; zero is none.
using FirebirdHandle = unsigned int;

// Where a call of the client library leaves its outcome.
class FirebirdStatus {
 public:
  operator std::intptr_t*() { return codes_; }

  // Throws ESqlRefused, with `context` and Firebird's own words, when the last call failed; ESqlUnreachable when it
  // failed for want of the server, and ESqlConflict when another change stood in its way. A lack of memory, or of a
  // thread, throws std::bad_alloc.
  void Check(std::string_view context = "Erro no banco de dados") const;

  // Whether the last call failed as a server that ran out of memory, or of threads, fails a connection: with a check of
  // its own engine, a mapping of its shared memory, a connection or a login that it could not set up. A server with no
  // cap on its memory fails so only when it is broken.
  bool MayBeTheServersLackOfMemory() const;

 private:
  std::intptr_t codes_[20] = {};
};

}  // namespace kmr::platform
