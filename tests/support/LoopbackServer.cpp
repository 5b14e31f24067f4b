/*
 * Serves canned or computed replies over HTTP or TLS on a free loopback port and records what it
 * receives. LoopbackServer forwards to Listener, which owns the library's server and the thread
 * that it listens on. A request is recorded first, then handled, then held back for the reply's
 * delay and finally answered. Two locks take part: one lets handlers run singly, the other guards
 * the record and the stop flag.
 */
#include "tests/support/LoopbackServer.h"

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/runtime/Encoding.h"
#include "platform/runtime/Text.h"
#include "tests/support/Keys.h"

namespace kmr::test {

using namespace platform;

namespace {

// Up to four requests can be in progress, so one waiting out its delay does not hold up the rest.
constexpr std::size_t kThreads = 4;

std::unique_ptr<httplib::Server> NewServer(LoopbackServer::Security security) {
  if (security == LoopbackServer::Security::kPlain) return std::make_unique<httplib::Server>();
  return std::make_unique<httplib::SSLServer>([security](SSL_CTX& context) {
    if (security == LoopbackServer::Security::kMutualTls) {
      X509_STORE_add_cert(SSL_CTX_get_cert_store(&context), AuthorityCertificate().Native());
      // Peer verification alone would still admit a client that presents no certificate; the
      // second flag refuses it.
      SSL_CTX_set_verify(&context, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    }
    // The certificate goes in first so that OpenSSL can check the key against it.
    return SSL_CTX_use_certificate(&context, ServerCertificate().Native()) &&
           SSL_CTX_use_PrivateKey(&context, ServerCertificate().NativeKey());
  });
}

std::string ClientName(const httplib::Request& request) {
  // The get0 call lends the certificate, so nothing is freed here. Without mutual TLS no client
  // certificate is asked for, and the name stays empty.
  const X509* certificate = request.ssl ? SSL_get0_peer_certificate(request.ssl) : nullptr;
  if (!certificate) return "";
  char name[256] = "";
  X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, name, sizeof name);
  return name;
}

void Send(const Reply& reply, httplib::Response& response) {
  response.status = reply.status;
  for (const auto& [name, value] : reply.headers) response.set_header(name, value);
  if (!reply.truncated) return response.set_content(reply.body, reply.content_type);
  // Promises the full length but delivers half and then reports failure, which cuts the
  // connection: of 100 bytes, 50 arrive. The body is copied into the callback because that runs
  // after the caller's reply is gone.
  response.set_content_provider(reply.body.size(), reply.content_type,
                                [body = reply.body](std::size_t, std::size_t, httplib::DataSink& sink) {
                                  sink.write(body.data(), body.size() / 2);
                                  return false;
                                });
}

}  // namespace

std::string ReceivedRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (SameText(key, name)) return value;
  }
  return "";
}

std::string ReceivedRequest::Field(std::string_view name) const {
  const std::size_t mark = target.find('?');
  // The query comes before the body, so it wins: with "?x=1" and a body of "x=2", the field x is
  // "1". A missing field and an empty one both give "".
  const std::string fields = Concat(mark == kNotFound ? "" : target.substr(mark + 1), "&", body);
  for (const std::string_view field : Split(fields, "&")) {
    const std::size_t equals = field.find('=');
    if (equals != kNotFound && DecodeUrl(field.substr(0, equals)) == name) return DecodeUrl(field.substr(equals + 1));
  }
  return "";
}

class LoopbackServer::Listener {
 public:
  Listener(Handler handler, Security security)
      : handler_(std::move(handler)), server_(NewServer(security)), secure_(security != Security::kPlain) {
    // Reading the body ourselves lifts the library's 8 KB limit on forms.
    const auto with_body = [this](const auto& request, auto& response, const httplib::ContentReader& read) {
      std::string body;
      // The comma expression appends the piece and returns true, which asks for the next.
      read([&](const char* data, std::size_t size) { return body.append(data, size), true; });
      Answer(request, std::move(body), response);
    };
    server_->Get(".*", [this](const auto& request, auto& response) { Answer(request, "", response); });
    server_->Post(".*", with_body);
    server_->Put(".*", with_body);
    server_->new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    // One request per connection, so an idle client does not keep a worker thread busy.
    server_->set_keep_alive_max_count(1);

    // Binding happens before the thread starts, so the port is known, and a failure can throw with
    // no thread to join.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ < 0) throw Exception("the loopback server found no port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop that came before the start would be lost.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  ~Listener() {
    {
      // Setting the flag under the lock keeps a delayed answer from missing the signal between
      // checking the flag and falling asleep. Without that signal, the join below would wait for
      // the delays to run out.
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    stop_signal_.notify_all();
    server_->stop();
    thread_.join();
  }

  // Requests arrive through sockets, which the thread checker cannot follow, so a handler that reaches back into
  // its server (for its address, say) would seem to race with the end of the server's construction. Answers take
  // the lock below first; taking it here, once the server is whole, orders the two.
  void Publish() { const std::lock_guard lock(mutex_); }

  int Port() const { return port_; }
  bool IsSecure() const { return secure_; }

  std::vector<ReceivedRequest> Requests() {
    const std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void Answer(const httplib::Request& request, std::string body, httplib::Response& response) {
    const ReceivedRequest received{.method = request.method,
                                   .path = request.path,
                                   .target = request.target,
                                   .headers = {request.headers.begin(), request.headers.end()},
                                   .body = std::move(body),
                                   .client_name = ClientName(request)};
    std::unique_lock lock(mutex_);
    requests_.push_back(received);
    // The lock is not recursive, so it is released while the handler runs; a handler may then call
    // Requests(), which already includes the current request.
    lock.unlock();
    const Reply reply = Handle(received);
    lock.lock();
    // Waiting releases the lock, so other requests go on meanwhile. No delay returns at once, and
    // a stop cuts a long one short.
    stop_signal_.wait_for(lock, reply.delay, [this] { return stopping_; });
    Send(reply, response);
  }

  Reply Handle(const ReceivedRequest& request) {
    // Handlers need no locking of their own, but one that sends a request to this same server and
    // waits for the reply would block forever. An exception becomes a 500 with its text as the
    // body.
    const std::lock_guard lock(handler_mutex_);
    try {
      return handler_(request);
    } catch (const std::exception& error) {
      return {.status = 500, .body = error.what()};
    }
  }

  std::mutex handler_mutex_;
  Handler handler_;
  std::unique_ptr<httplib::Server> server_;
  bool secure_;
  int port_ = 0;
  std::thread thread_;

  std::mutex mutex_;  // guards what follows
  std::condition_variable stop_signal_;
  bool stopping_ = false;
  std::vector<ReceivedRequest> requests_;
};

LoopbackServer::LoopbackServer(Handler handler, Security security)
    : listener_(std::make_unique<Listener>(std::move(handler), security)) {
  listener_->Publish();
}

LoopbackServer::LoopbackServer(const Reply& reply, Security security)
    : LoopbackServer([reply](const ReceivedRequest&) { return reply; }, security) {}

// Defined here because destroying the pointer needs the complete Listener type, which the header
// only declares.
LoopbackServer::~LoopbackServer() = default;

int LoopbackServer::Port() const { return listener_->Port(); }

std::string LoopbackServer::Url(std::string_view path) const {
  return Format("%s://127.0.0.1:%d%s", listener_->IsSecure() ? "https" : "http", Port(), path);
}

std::vector<ReceivedRequest> LoopbackServer::Requests() const { return listener_->Requests(); }

}  // namespace kmr::test
