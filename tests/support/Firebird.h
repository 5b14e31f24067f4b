#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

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

// Stops the server `process` (SIGSTOP) the moment that the kernel accepts a connection to `port` on loopback that was
// not open when this was made, as its table of TCP connections shows: the server then holds a connection that it has
// not read. With `answered`, once the server has answered the first message on it instead: the client then goes on
// to log in and attach. It resumes the server when destroyed, and looks for no longer than `limit`.
class StopAtTheNextConnection {
 public:
  StopAtTheNextConnection(int process, int port, bool answered = false,
                          std::chrono::milliseconds limit = std::chrono::seconds(60));
  ~StopAtTheNextConnection();
  StopAtTheNextConnection(const StopAtTheNextConnection&) = delete;
  StopAtTheNextConnection& operator=(const StopAtTheNextConnection&) = delete;

  // Whether it stopped the server.
  bool Stopped() const { return stopped_; }

 private:
  int process_;
  std::atomic<bool> stopped_ = false;
  std::jthread watch_;
};

// The port that the installation's server of the host folder serves on, once a command found it.
int LocalServerPort();

}  // namespace kmr::test
