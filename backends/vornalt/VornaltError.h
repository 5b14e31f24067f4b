#pragma once

#include "platform/runtime/Exception.h"

namespace kmr::vornalt {

// The service component's own failures. Those of the platform layers pass through it unchanged, so a caller that wants
// them all catches platform::Exception.
KMR_EXCEPTION(EVornaltError, platform::Exception);

}  // namespace kmr::vornalt
