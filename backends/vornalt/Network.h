#pragma once

// Private to this folder: how the component's settings become requests.

#include <string>

#include "backends/vornalt/Settings.h"
#include "platform/net/Http.h"

namespace kmr::vornalt {

// The extra authorities to trust; empty for none.
std::string CaFileOf(const IHttpSettings& settings);

// The request with the proxy, time-out and trust of the settings, but without their client certificate.
platform::HttpRequest Configured(platform::HttpRequest request, const IHttpSettings& settings);

}  // namespace kmr::vornalt
