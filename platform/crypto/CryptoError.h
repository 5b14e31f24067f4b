#pragma once

#include "platform/runtime/Exception.h"

namespace kmr::platform {

// A key, certificate, signature or stored secret cannot be read or made. The message never holds a secret.
KMR_EXCEPTION(ECryptoError, Exception);

}  // namespace kmr::platform
