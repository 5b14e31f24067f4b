#include "tests/support/Firebird.h"

#include <dlfcn.h>

#include <filesystem>

#include "platform/runtime/Text.h"
#include "platform/sql/LocalServer.h"
#include "tests/support/Ports.h"

namespace kmr::test {

using namespace platform;

namespace {

constexpr char kServerPassword[] = "senha-de-teste";

}  // namespace

void PrepareFirebird() {
  static const TemporaryFolder folder;
  PrepareDatabaseClient(folder.Path());
#ifdef __SANITIZE_THREAD__
  // The sanitizer aborts when a library that it ignores is unloaded.
  dlopen(std::filesystem::canonical(folder.Path("plugins/libEngine12.so")).c_str(), RTLD_LAZY | RTLD_NODELETE);
#endif
}

std::unique_ptr<FirebirdServer> FirebirdServer::Fetch() {
  PrepareFirebird();
  std::unique_ptr<FirebirdServer> server(new FirebirdServer);
  const RunOptions options = server->Options();
  if (CaptureProgram({"apt-get", "download", "firebird3.0-server"}, options).exit_code != 0) return nullptr;
  RunProgram({"dpkg", "-x", ListFiles(options.folder, "*.deb").at(0), "package"}, options);
  server->Configure();
  server->Start();
  return server;
}

void FirebirdServer::Configure() {
  port_ = FreePort();
  const std::string users = folder_.Path("security.fdb");
  LayOutFirebirdFolder(
      folder_.Path(),
      Format("RemoteBindAddress = 127.0.0.1\nRemoteServicePort = %d\nSecurityDatabase = %s\n", port_, users));
  RunOptions options = Options();
  options.input = Format("CREATE DATABASE '%s'; CREATE USER SYSDBA PASSWORD '%s'; COMMIT;\n", users, kServerPassword);
  RunProgram({"isql-fb", "-quiet", "-bail", "-user", "SYSDBA"}, options);
}

void FirebirdServer::Start() {
  process_ = std::make_unique<BackgroundProgram>(ServerCommand({folder_.Path("package/usr/sbin/firebird")}), Options());
  WaitForPort(port_);
}

DatabaseAddress FirebirdServer::Address(std::string_view name) const {
  return {Format("127.0.0.1/%d:%s", port_, folder_.Path(name)), "SYSDBA", kServerPassword};
}

RunOptions FirebirdServer::Options() const {
  return {.folder = folder_.Path(),
          .environment = {"FIREBIRD=" + folder_.Path(), "FIREBIRD_LOCK=" + folder_.Path("lock")}};
}

}  // namespace kmr::test
