#include "backends/vornalt/OAuth2.h"

#include "backends/vornalt/Network.h"
#include "backends/vornalt/VornaltError.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"

namespace kmr::vornalt::oauth2 {

using namespace platform;

namespace {

constexpr TDateTime kSecond = 1.0 / kSecondsPerDay;
constexpr TDateTime kMinute = 60 * kSecond;

// A "%s" in an endpoint is the tenant.
struct Provider {
  std::string_view names;
  std::string_view authorization_endpoint;
  std::string_view token_endpoint;
  std::string_view scope;
};

constexpr Provider kProviders[] = {
    // Without the two parameters, Google grants no refresh token.
    {.names = "google gmail",
     .authorization_endpoint = "https://accounts.google.com/o/oauth2/v2/auth?access_type=offline&prompt=consent",
     .token_endpoint = "https://oauth2.googleapis.com/token",
     .scope = "https://mail.google.com/"},
    {.names = "microsoft outlook office365",
     .authorization_endpoint = "https://login.microsoftonline.com/%s/oauth2/v2.0/authorize",
     .token_endpoint = "https://login.microsoftonline.com/%s/oauth2/v2.0/token",
     .scope = "https://outlook.office.com/SMTP.Send offline_access"},
};

const Provider* FindProvider(const IEmailSettings& account) {
  for (const Provider& provider : kProviders) {
    for (const std::string_view name : Split(provider.names, " ")) {
      if (SameText(name, TrimView(account.OAuthProvider))) return &provider;
    }
  }
  return nullptr;
}

std::string Endpoint(const IEmailSettings& account, const std::string& configured, std::string_view Provider::*usual) {
  if (!configured.empty()) return configured;
  const Provider* provider = FindProvider(account);
  if (!provider) {
    throw EVornaltError(
        Fmt("Provedor OAuth2 desconhecido: \"%s\". Utilize Google ou Microsoft.", account.OAuthProvider));
  }
  return Format(provider->*usual, account.TenantId.empty() ? "common" : EncodeUrl(account.TenantId));
}

TDateTime UtcNow() {
  const ClockReading clock = ReadClock();
  return clock.local - clock.offset_minutes * kMinute;
}

bool LastsAWhile(std::string_view expiry) {
  const std::optional<IsoDateTime> parsed = TryParseIsoDateTime(expiry);
  return parsed && parsed->wall_clock - parsed->offset_minutes.value_or(0) * kMinute > UtcNow() + kMinute;
}

Json ParseOrNull(std::string_view text) {
  try {
    return Json::Parse(text);
  } catch (const EJsonError&) {
    return {};  // the reader's message might quote a token
  }
}

Json PostGrant(const IEmailSettings& account, const IHttpSettings& http, FormFields grant) {
  grant.emplace_back("client_id", account.ClientId);
  if (!account.ClientSecret.empty()) grant.emplace_back("client_secret", account.ClientSecret);
  HttpRequest request =
      Configured(FormPost(Endpoint(account, account.TokenEndpoint, &Provider::token_endpoint), grant), http);
  // Leniency towards the tax authorities' certificates does not extend to where the client's secret goes.
  request.tls.verify_peer = true;
  request.follow_redirects = false;
  try {
    return ParseOrNull(SendHttp(request).body);
  } catch (const EHttpStatusError& error) {
    Json refusal = ParseOrNull(error.Body);
    if (!refusal.Find("error")) throw;
    return refusal;
  }
}

void RequestTokens(IEmailSettings& account, const IHttpSettings& http, FormFields grant) {
  const Json answer = PostGrant(account, http, std::move(grant));
  if (answer["access_token"].Text().empty()) {
    throw EVornaltError(TrimRight(Format("O provedor OAuth2 não concedeu o acesso. %s %s", answer["error"].Text(),
                                         answer["error_description"].Text())));
  }
  account.AccessToken = answer["access_token"].Text();
  // A provider that does not rotate the refresh token leaves it out.
  if (const std::string& token = answer["refresh_token"].Text(); !token.empty()) account.RefreshToken = token;
  const int lifetime = TryStrToInt(answer["expires_in"].Text()).value_or(0);
  account.ExpireIn = FormatDateTime(R"(yyyy-mm-dd"T"hh:nn:ss"Z")", UtcNow() + lifetime * kSecond);
}

}  // namespace

std::string AuthorizationUrl(const IEmailSettings& account, std::string_view redirection_endpoint) {
  if (account.ClientId.empty()) throw EVornaltError("Informe o ClientId da conta OAuth2.");
  FormFields fields = {
      {"response_type", "code"}, {"client_id", account.ClientId}, {"redirect_uri", std::string(redirection_endpoint)}};
  const Provider* provider = FindProvider(account);
  const std::string scope = account.Scope.empty() && provider ? std::string(provider->scope) : account.Scope;
  if (!scope.empty()) fields.emplace_back("scope", scope);
  return WithQuery(Endpoint(account, account.AuthorizationEndpoint, &Provider::authorization_endpoint), fields);
}

void ExchangeCode(IEmailSettings& account, const IHttpSettings& http, std::string_view code,
                  std::string_view redirection_endpoint) {
  FormFields grant = {{"grant_type", "authorization_code"}, {"code", std::string(code)}};
  if (!redirection_endpoint.empty()) grant.emplace_back("redirect_uri", redirection_endpoint);
  RequestTokens(account, http, std::move(grant));
}

void EnsureAccessToken(IEmailSettings& account, const IHttpSettings& http) {
  const bool renewable = !account.RefreshToken.empty();
  if (!account.AccessToken.empty() && (!renewable || LastsAWhile(account.ExpireIn))) return;
  if (!renewable) throw EVornaltError("A conta de e-mail ainda não foi autorizada por OAuth2.");
  RequestTokens(account, http, {{"grant_type", "refresh_token"}, {"refresh_token", account.RefreshToken}});
}

}  // namespace kmr::vornalt::oauth2
