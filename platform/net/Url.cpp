#include "platform/net/Url.h"

#include <curl/curl.h>

#include <memory>

#include "platform/net/Transfer.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {

namespace {

std::string PieceOf(CURLU* url, CURLUPart piece) {
  char* text = nullptr;
  curl_url_get(url, piece, &text, 0);
  const std::unique_ptr<char, decltype(&curl_free)> owned(text, curl_free);
  return text ? text : "";
}

std::string LoginOf(CURLU* url) {
  const std::string user = PieceOf(url, CURLUPART_USER);
  return user.empty() ? "" : Concat(user, ":", PieceOf(url, CURLUPART_PASSWORD), "@");
}

}  // namespace

std::string Url::Origin() const { return Concat(scheme, "://", host, port.empty() ? "" : ":", port); }

std::optional<Url> TryParseUrl(std::string_view text) {
  InitializeCurl();
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parser(curl_url(), curl_url_cleanup);
  if (!parser || text.find('\0') != kNotFound) return std::nullopt;
  if (curl_url_set(parser.get(), CURLUPART_URL, std::string(text).c_str(), 0) != CURLUE_OK) return std::nullopt;
  Url url{.scheme = LowerCase(PieceOf(parser.get(), CURLUPART_SCHEME)),
          .login = LoginOf(parser.get()),
          .host = PieceOf(parser.get(), CURLUPART_HOST),
          .port = PieceOf(parser.get(), CURLUPART_PORT),
          .path = PieceOf(parser.get(), CURLUPART_PATH),
          .query = PieceOf(parser.get(), CURLUPART_QUERY)};
  if (!IsOneOf(url.scheme, {"http", "https"})) return std::nullopt;
  return url;
}

Url ParseUrl(std::string_view text) {
  if (std::optional<Url> url = TryParseUrl(text)) return *std::move(url);
  // A login or a query may hold a secret, and the text may be a whole page that a server sent in place of an address.
  constexpr int kShownLength = 200;
  const std::string shown = Contains(text, "@") ? "…" : LeftStr(text.substr(0, text.find('?')), kShownLength);
  throw ENetError(Fmt("\"%s\" não é um endereço http ou https válido.", shown));
}

bool IsSafeRedirect(std::string_view from, std::string_view to) {
  const std::optional<Url> source = TryParseUrl(from);
  const std::optional<Url> target = TryParseUrl(to);
  return source && target && (source->scheme == "http" || target->scheme == "https");
}

std::string EncodeForm(const FormFields& fields) {
  std::string form;
  for (const auto& [name, value] : fields)
    form += Concat(form.empty() ? "" : "&", EncodeUrl(name), "=", EncodeUrl(value));
  return form;
}

std::string WithQuery(std::string_view url, const FormFields& fields) {
  return Concat(url, Contains(url, "?") ? "&" : "?", EncodeForm(fields));
}

}  // namespace kmr::platform
