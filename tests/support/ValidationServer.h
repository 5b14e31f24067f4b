#pragma once

#include <string>
#include <string_view>

#include "tests/support/LoopbackServer.h"
#include "tests/support/ServiceHost.h"

namespace kmr::test {

// What the control expects of a validation server, on loopback and in front of the real plug-in. It knows one user.
class ValidationServer {
 public:
  static constexpr std::string_view kLogin = "demo";
  static constexpr std::string_view kPassword = "senha & ação";

  explicit ValidationServer(const host::TkmrHost& host);

  // For the control's Servidor.
  std::string Url() const { return server_.Url("/kestrumgui/validar"); }

 private:
  Reply Answer(const ReceivedRequest& request) const;
  std::string Validate(const ReceivedRequest& request) const;
  std::string Download(const ReceivedRequest& request) const;

  const host::TkmrHost& host_;
  LoopbackServer server_;
};

// A started service whose folder is also set up for the control, as scripts/setup leaves it.
struct ControlHost : ServiceHost {
  ControlHost();
};

}  // namespace kmr::test
