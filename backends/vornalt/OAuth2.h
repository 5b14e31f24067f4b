#pragma once

// Private to this folder: the authorisation-code grant (RFC 6749) of a mail account. A refusal throws EVornaltError
// with the provider's reason, and leaves the tokens as they were.

#include <string>
#include <string_view>

#include "backends/vornalt/Settings.h"

namespace kmr::vornalt::oauth2 {

std::string AuthorizationUrl(const IEmailSettings& account, std::string_view redirection_endpoint);

void ExchangeCode(IEmailSettings& account, const IHttpSettings& http, std::string_view code,
                  std::string_view redirection_endpoint);

// Renews the access token unless it is known to last a while longer, or there is no refresh token to renew it with.
void EnsureAccessToken(IEmailSettings& account, const IHttpSettings& http);

}  // namespace kmr::vornalt::oauth2
