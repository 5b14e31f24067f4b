#include "platform/net/Url.h"

#include "platform/net/Transfer.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {

std::string Url::Origin() const { return Concat(scheme, "://", host, port.empty() ? "" : ":", port); }

std::optional<Url> TryParseUrl(std::string_view text) { return LoadNetBackend().parse_url(text); }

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
