#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kmr::platform {

// An http or https address, in pieces that keep their percent-encoding.
struct Url {
  // "scheme://host", with the port when one was written.
  std::string Origin() const;

  std::string scheme;  // in lower case
  std::string login;   // "user:password@", or empty
  std::string host;
  std::string port;   // empty when none was written
  std::string path;   // at least "/"
  std::string query;  // without its "?"
};

// Any other scheme, or none, gives nothing; ParseUrl throws ENetError instead.
std::optional<Url> TryParseUrl(std::string_view text);
Url ParseUrl(std::string_view text);

// Whether a client that spoke to `from` may be sent on to `to`: both are http or https, and it is no step from https
// down to http.
bool IsSafeRedirect(std::string_view from, std::string_view to);

using FormFields = std::vector<std::pair<std::string, std::string>>;

// "name=value&…", for a query or a form. The bytes are encoded as they are, so convert the character set first.
std::string EncodeForm(const FormFields& fields);

// The address with the fields added to its query.
std::string WithQuery(std::string_view url, const FormFields& fields);

}  // namespace kmr::platform
