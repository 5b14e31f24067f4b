#include "platform/net/Http.h"

#include <curl/curl.h>

#include "platform/crypto/Hash.h"
#include "platform/net/Transfer.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {

namespace {

constexpr int kRedirectLimit = 15;

// HTTP/2 sends no reason phrase and servers word theirs freely, yet callers recognise a status by its text.
constexpr std::pair<int, std::string_view> kReasons[] = {
    {400, "Bad Request"},         {401, "Unauthorized"},          {403, "Forbidden"},
    {404, "Not Found"},           {405, "Method Not Allowed"},    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},     {413, "Content Too Large"},     {415, "Unsupported Media Type"},
    {429, "Too Many Requests"},   {500, "Internal Server Error"}, {502, "Bad Gateway"},
    {503, "Service Unavailable"}, {504, "Gateway Timeout"},
};

std::string_view ReasonOf(int status) {
  for (const auto& [code, reason] : kReasons) {
    if (code == status) return reason;
  }
  return "HTTP Error";
}

// What a message may show of an address.
std::string Shown(std::string_view address) {
  const Url url = ParseUrl(address);
  return url.Origin() + url.path;
}

bool HasBody(const HttpRequest& request) { return !IsOneOf(request.method, {"GET", "HEAD"}); }

std::vector<std::string> HeadersOf(const HttpRequest& request) {
  std::vector<std::string> headers = request.headers;
  // Left alone, libcurl would call every body a form.
  if (HasBody(request)) {
    headers.push_back("Content-Type: " +
                      (request.content_type.empty() ? "application/octet-stream" : request.content_type));
  }
  if (request.aws_signing) headers.push_back("x-amz-content-sha256: " + EncodeHex(Sha256(request.body)));
  for (const std::string& header : headers) {
    if (header.find_first_of("\r\n") != kNotFound)
      throw ENetError("Um cabeçalho HTTP não pode conter quebra de linha.");
  }
  return headers;
}

void SetMethod(Transfer& transfer, const HttpRequest& request) {
  if (!IsLettersAndDigits(request.method))
    throw ENetError(Fmt("Método HTTP inválido: \"%s\".", Excerpt(request.method)));
  if (!HasBody(request)) return transfer.SetNumber(CURLOPT_NOBODY, request.method == "HEAD");
  transfer.SetBody(request.body);
  transfer.SetText(CURLOPT_CUSTOMREQUEST, request.method);
}

void SetLogin(Transfer& transfer, const HttpRequest& request) {
  if (const auto& signing = request.aws_signing) {
    transfer.SetText(CURLOPT_AWS_SIGV4, Format("aws:amz:%s:%s", signing->region, signing->service));
    transfer.SetText(CURLOPT_USERNAME, signing->access_key);
    transfer.SetText(CURLOPT_PASSWORD, signing->secret_key);
  } else if (const auto& login = request.basic_login) {
    transfer.SetText(CURLOPT_USERNAME, login->user);
    transfer.SetText(CURLOPT_PASSWORD, login->password);
  }
}

void SetProxy(Transfer& transfer, const HttpProxy& proxy) {
  transfer.SetText(CURLOPT_PROXY, proxy.address);
  if (proxy.login.user.empty()) return;
  transfer.SetText(CURLOPT_PROXYUSERNAME, proxy.login.user);
  transfer.SetText(CURLOPT_PROXYPASSWORD, proxy.login.password);
}

HttpResponse Exchange(const HttpRequest& request) {
  const std::string shown = Shown(request.url);
  Transfer transfer(request.url, request.tls, request.time_out);
  transfer.SetText(CURLOPT_PROTOCOLS_STR, "http,https");
  transfer.SetText(CURLOPT_USERAGENT, "Kestrum");
  // Tax authorities ask for the client's certificate by renegotiating, which HTTP/2 forbids.
  transfer.SetNumber(CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  transfer.SetList(CURLOPT_HTTPHEADER, HeadersOf(request));
  SetMethod(transfer, request);
  SetLogin(transfer, request);
  SetProxy(transfer, request.proxy);

  HttpResponse response{.body = transfer.Perform("Falha na comunicação com " + shown)};
  response.status = static_cast<int>(transfer.Number(CURLINFO_RESPONSE_CODE));
  response.content_type = transfer.Text(CURLINFO_CONTENT_TYPE);
  response.location = transfer.Text(CURLINFO_REDIRECT_URL);
  if (response.status >= 400) throw EHttpStatusError(shown, response.status, std::move(response.body));
  return response;
}

// libcurl could follow redirects itself, but cannot be told that a chain which reached https must stay there.
HttpRequest Redirected(HttpRequest request, const HttpResponse& response) {
  if (!IsSafeRedirect(request.url, response.location)) {
    throw ENetError(
        Fmt("%s respondeu %d com um redirecionamento inválido ou inseguro.", Shown(request.url), response.status));
  }
  if (!SameText(ParseUrl(request.url).Origin(), ParseUrl(response.location).Origin())) {
    request.headers.clear();
    request.basic_login.reset();
    request.aws_signing.reset();
  }
  if (response.status == 303 || (request.method == "POST" && response.status < 303)) {
    request.method = "GET";
    request.body.clear();
  }
  request.url = response.location;
  return request;
}

}  // namespace

EHttpStatusError::EHttpStatusError(std::string_view address, int status, std::string body)
    : ENetError(ExceptionClass{"EHttpStatusError"}, Fmt("%s respondeu: %s (%d)", address, ReasonOf(status), status)),
      Status(status),
      Body(std::move(body)) {}

HttpRequest FormPost(std::string_view url, const FormFields& fields) {
  return {.method = "POST",
          .url = std::string(url),
          .content_type = std::string(kFormContentType),
          .body = EncodeForm(fields)};
}

HttpResponse SendHttp(const HttpRequest& request) {
  HttpResponse response = Exchange(request);
  if (response.status < 300 || !request.follow_redirects) return response;
  HttpRequest next = request;
  for (int redirects = 0; redirects < kRedirectLimit; ++redirects) {
    next = Redirected(std::move(next), response);
    response = Exchange(next);
    if (response.status < 300) return response;
  }
  throw ENetError(Fmt("%s redireciona mais de %d vezes.", Shown(request.url), kRedirectLimit));
}

}  // namespace kmr::platform
