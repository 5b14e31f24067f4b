#pragma once

// What the HTTP and mail clients have in common.

#include <chrono>
#include <memory>
#include <string>

#include "platform/runtime/Exception.h"

namespace kmr::platform {

class Certificate;

// A bad address, or an exchange that failed or outlasted its time-out. The message holds no password and no query.
KMR_EXCEPTION(ENetError, Exception);

inline constexpr std::chrono::milliseconds kDefaultTimeOut = std::chrono::seconds(60);

struct Credentials {
  std::string user;
  std::string password;
};

struct TlsOptions {
  std::string ca_file;  // PEM authorities to trust besides the system's
  std::shared_ptr<const Certificate> client_certificate;
  bool verify_peer = true;
};

}  // namespace kmr::platform
