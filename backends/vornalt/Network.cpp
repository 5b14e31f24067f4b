#include "backends/vornalt/Network.h"

#include "backends/vornalt/CertificateStore.h"
#include "backends/vornalt/kmrVornaltUtils.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Text.h"

namespace kmr::vornalt {

using namespace platform;

std::string CaFileOf(const IHttpSettings& settings) {
  if (!settings.CaFile.empty()) return TkmrVornaltUtils::ExpandPath(settings.CaFile);
  const std::string stored = TkmrVornaltUtils::ExpandPath(kAuthoritiesFile);
  return FileExists(stored) ? stored : "";
}

HttpRequest Configured(HttpRequest request, const IHttpSettings& settings) {
  request.proxy = {.address = Trim(settings.Proxy), .login = {settings.ProxyUser, settings.ProxyPassword}};
  request.tls = {.ca_file = CaFileOf(settings), .verify_peer = !settings.IgnoreInvalidCertificates};
  request.time_out = std::chrono::milliseconds(settings.TimeOut);
  return request;
}

}  // namespace kmr::vornalt
