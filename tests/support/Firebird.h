#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/runtime/Files.h"
#include "platform/runtime/Process.h"
#include "platform/sql/Database.h"

namespace kmr::test {

// Gives the database client a folder that lasts as long as the process, which a test's host folder does not. Call it
// before anything opens a database.
void PrepareFirebird();

// A private Firebird server on loopback. Installing its Debian package would start a system service, so the package
// is only unpacked, into a temporary folder.
class FirebirdServer {
 public:
  // A running server, or null when the package cannot be fetched.
  static std::unique_ptr<FirebirdServer> Fetch();

  // Start returns once the server answers; Stop kills it.
  void Start();
  void Stop() { process_.reset(); }

  // Where the database of that name lies on this server, with a login that may create it.
  platform::DatabaseAddress Address(std::string_view name) const;

 private:
  FirebirdServer() = default;
  void Configure();
  platform::RunOptions Options() const;

  platform::TemporaryFolder folder_;
  int port_ = 0;
  std::unique_ptr<platform::BackgroundProgram> process_;
};

}  // namespace kmr::test
