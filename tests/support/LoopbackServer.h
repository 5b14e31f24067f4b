#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kmr::test {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct ReceivedRequest {
  // Ignores the case of the name; empty when absent.
  std::string Header(std::string_view name) const;

  // The decoded bytes of a field of the query or of a form body; empty when absent.
  std::string Field(std::string_view name) const;

  std::string method;
  std::string path;    // decoded, without the query
  std::string target;  // as sent
  HeaderList headers;
  std::string body;
  std::string client_name;  // the common name of the client's certificate
};

struct Reply {
  int status = 200;
  std::string body;
  std::string content_type = "text/plain; charset=utf-8";
  HeaderList headers;
  std::chrono::milliseconds delay{0};  // cut short when the server stops
  bool truncated = false;              // the connection closes half way through the body
};

// An HTTP or HTTPS server on a free port of 127.0.0.1, which runs while it lives. It shows ServerCertificate of
// Keys.h, and takes the clients of that file's authority.
class LoopbackServer {
 public:
  enum class Security { kPlain, kTls, kMutualTls };

  // Runs on the server's threads, one request at a time. An exception becomes status 500 with its message.
  using Handler = std::function<Reply(const ReceivedRequest&)>;

  explicit LoopbackServer(Handler handler, Security security = Security::kPlain);
  explicit LoopbackServer(const Reply& reply, Security security = Security::kPlain);  // the same to every request
  ~LoopbackServer();

  int Port() const;
  std::string Url(std::string_view path = "/") const;

  // All so far, oldest first.
  std::vector<ReceivedRequest> Requests() const;

 private:
  class Listener;
  std::unique_ptr<Listener> listener_;
};

}  // namespace kmr::test
