/*
 * Runs a throwaway Firebird server for tests and can freeze it at a chosen moment of a connection.
 * Fetch downloads and unpacks the package, then Configure picks a port and creates the user
 * database, and only then does Start launch the process, because the server needs both. The
 * programs run here share the folder and environment that Options builds. StopAtTheNextConnection
 * is separate: its thread compares snapshots from ConnectionsTo and signals a process by number.
 */
#include "tests/support/Firebird.h"

#include <dlfcn.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <set>

#include "platform/runtime/Descriptor.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"
#include "platform/sql/LocalServer.h"
#include "tests/support/Ports.h"

namespace kmr::test {

using namespace platform;

namespace {

constexpr char kServerPassword[] = "senha-de-teste";

// The remote ports of the connections established to `port` on loopback, from the server's side, as the kernel's
// socket diagnostics give them (its text table takes far longer to read than a connection takes to open); with
// `answered`, only those on which the server has sent something.
std::set<int> ConnectionsTo(int port, bool answered) {
  constexpr int kEstablished = 1;  // the kernel's number of that state
  std::set<int> remotes;
  const Descriptor diagnostics(socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } asked{};
  asked.header = {
      .nlmsg_len = sizeof asked, .nlmsg_type = SOCK_DIAG_BY_FAMILY, .nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP};
  // Attribute n is asked for with bit n - 1, whereas a state is asked for with the bit of its own
  // number: 1 << 1 for established.
  asked.request = {.sdiag_family = AF_INET,
                   .sdiag_protocol = IPPROTO_TCP,
                   .idiag_ext = 1 << (INET_DIAG_INFO - 1),
                   .idiag_states = 1 << kEstablished};
  if (!diagnostics || send(diagnostics.Number(), &asked, sizeof asked, 0) < 0) return remotes;
  alignas(nlmsghdr) char buffer[1 << 16];
  // A dump may span several datagrams, so reading goes on until the kernel's closing message. A
  // failure gives whatever was gathered so far.
  while (true) {
    ssize_t got = recv(diagnostics.Number(), buffer, sizeof buffer, 0);
    if (got <= 0) return remotes;
    for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, got); header = NLMSG_NEXT(header, got)) {
      if (header->nlmsg_type == NLMSG_DONE || header->nlmsg_type == NLMSG_ERROR) return remotes;
      const auto* socket = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
      // On loopback the client's end is in the table too, with the ports swapped. Matching the
      // source port keeps the server's end only.
      if (ntohs(socket->id.idiag_sport) != port) continue;
      bool sent = false;
      int left = static_cast<int>(header->nlmsg_len - NLMSG_LENGTH(sizeof *socket));
      for (auto* attribute = reinterpret_cast<rtattr*>(const_cast<inet_diag_msg*>(socket) + 1); RTA_OK(attribute, left);
           attribute = RTA_NEXT(attribute, left)) {
        // The count is of bytes that the client acknowledged, so an answer still in flight does
        // not show yet. A count of one is not taken for an answer.
        if (attribute->rta_type == INET_DIAG_INFO)
          sent = static_cast<const tcp_info*>(RTA_DATA(attribute))->tcpi_bytes_acked > 1;
      }
      if (sent || !answered) remotes.insert(ntohs(socket->id.idiag_dport));
    }
  }
}

}  // namespace

void PrepareFirebird() {
  // Being static, the folder is made on the first call and shared by later ones.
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
  // The mask finds the package whatever version its file name carries; at(0) throws if there is no
  // such file.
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
  // The path names no host, so isql-fb opens the file itself, before any server runs. SYSDBA gets
  // the password that Address hands out later.
  options.input = Format("CREATE DATABASE '%s'; CREATE USER SYSDBA PASSWORD '%s'; COMMIT;\n", users, kServerPassword);
  RunProgram({"isql-fb", "-quiet", "-bail", "-user", "SYSDBA"}, options);
}

// The port and the folder outlive the process, so after Stop and another Start the addresses given
// earlier still hold.
void FirebirdServer::Start() {
  process_ = std::make_unique<BackgroundProgram>(ServerCommand({folder_.Path("package/usr/sbin/firebird")}), Options());
  WaitForPort(port_);
}

DatabaseAddress FirebirdServer::Address(std::string_view name) const {
  return {Format("127.0.0.1/%d:%s", port_, folder_.Path(name)), "SYSDBA", kServerPassword};
}

StopAtTheNextConnection::StopAtTheNextConnection(int process, int port, bool answered, std::chrono::milliseconds limit)
    : process_(process) {
  // The capture of `before` is evaluated in the calling thread, so a connection opened once the
  // constructor has returned counts as new. It ignores `answered`, or an old connection that was
  // answered later would pass for a new one.
  watch_ =
      std::jthread([this, port, answered, limit, before = ConnectionsTo(port, false)](const std::stop_token& stop) {
        for (const auto end = std::chrono::steady_clock::now() + limit;
             !stop.stop_requested() && std::chrono::steady_clock::now() < end;) {
          for (const int remote : ConnectionsTo(port, answered)) {
            if (before.contains(remote)) continue;
            // The signal goes first, so whoever sees Stopped() return true knows that it was sent.
            kill(process_, SIGSTOP);
            stopped_ = true;
            return;
          }
        }
      });
}

StopAtTheNextConnection::~StopAtTheNextConnection() {
  watch_.request_stop();
  // Joining before SIGCONT matters: a SIGSTOP sent after it would leave the server frozen. A
  // process that was never stopped just carries on.
  watch_.join();
  kill(process_, SIGCONT);
}

int LocalServerPort() { return std::stoi(ReadFile(HostFolder() + "firebird/server/porta")); }

RunOptions FirebirdServer::Options() const {
  // As installed, with the package's own folders: not those of this process's client, which are all under its root.
  return {
      .folder = folder_.Path(),
      .environment = {"FIREBIRD=" + folder_.Path(), "FIREBIRD_LOCK=" + folder_.Path("lock"), "FIREBIRD_BOOT_BUILD="}};
}

}  // namespace kmr::test
