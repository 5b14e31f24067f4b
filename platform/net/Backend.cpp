#include "platform/net/Transfer.h"
#include "platform/runtime/System.h"

namespace kmr::platform {

const NetBackend& LoadNetBackend() {
  static const NetBackend& backend = *CompanionFunction<const NetBackend*()>(kNetBackendFile, kNetBackendEntry)();
  return backend;
}

Transfer::Transfer(const std::string& url, const TlsOptions& tls, std::chrono::milliseconds time_out)
    : engine_(LoadNetBackend().open(url, tls, time_out)) {}

Transfer::~Transfer() = default;

Transfer::Engine::~Engine() = default;

}  // namespace kmr::platform
