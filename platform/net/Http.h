#pragma once

// The HTTP(S) client. Calls share nothing, so any thread may make them.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/Connection.h"
#include "platform/net/Url.h"

namespace kmr::platform {

inline constexpr std::string_view kFormContentType = "application/x-www-form-urlencoded";

// The server answered 400 or above. The message holds the status as in "Not Found (404)", whatever the server called
// it.
class EHttpStatusError : public ENetError {
 public:
  EHttpStatusError(std::string_view address, int status, std::string body);

  int Status;
  std::string Body;
};

// The environment's proxy variables are never used.
struct HttpProxy {
  std::string address;  // "host:port" or a URL; empty for a direct connection
  Credentials login;
};

// Signs a request with AWS Signature Version 4.
struct AwsSigning {
  std::string access_key;
  std::string secret_key;
  std::string region;
  std::string service = "s3";
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::string content_type;
  std::string body;
  std::vector<std::string> headers;  // "Name: value"
  std::optional<Credentials> basic_login;
  std::optional<AwsSigning> aws_signing;
  HttpProxy proxy;
  TlsOptions tls;
  std::chrono::milliseconds time_out = kDefaultTimeOut;  // of each whole exchange; zero or less means the default
  bool follow_redirects = true;                          // otherwise a redirect is the response
};

struct HttpResponse {
  int status = 0;
  std::string content_type;
  std::string location;  // where a redirect leads, made absolute
  std::string body;      // the bytes as they came
};

// A POST of the fields as a form.
HttpRequest FormPost(std::string_view url, const FormFields& fields);

// Redirects are followed as far as IsSafeRedirect allows, and logins and headers go to the first origin only. Throws
// EHttpStatusError, or ENetError for any other failure, such as a truncated reply or a line break in a header.
HttpResponse SendHttp(const HttpRequest& request);

}  // namespace kmr::platform
