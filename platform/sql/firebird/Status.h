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
  // failed for want of the server, and ESqlConflict when another change stood in its way.
  void Check(std::string_view context = "Erro no banco de dados") const;

 private:
  std::intptr_t codes_[20] = {};
};

}  // namespace kmr::platform
