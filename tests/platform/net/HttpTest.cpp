/*
 * Tests URL parsing and the HTTP client against loopback servers that record what they receive.
 * Each case starts servers with a fixed or computed reply, sends through SendHttp and then checks
 * the body returned, the recorded requests or the error's text. The recorded requests also show
 * what must not happen, such as a login reaching another origin or a request passing a failed TLS
 * handshake.
 */
#include "platform/net/Http.h"

#include <gmock/gmock.h>

#include <cstdlib>

#include "platform/crypto/Hash.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Finally.h"
#include "platform/runtime/System.h"
#include "tests/support/Keys.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/Thrown.h"

namespace kmr::test {
namespace {

using namespace platform;
using namespace std::chrono_literals;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using enum LoopbackServer::Security;

Reply RedirectTo(const std::string& url, int status = 302) {
  return {.status = status, .headers = {{"Location", url}}};
}

TEST(Url, TakesOnlyHttpAndHttps) {
  const Url url = ParseUrl("HTTPS://ana:x@nfe.example:8443/a%20b/c?d=1#e");
  // The origin has the scheme in lower case and no login. The path keeps its percent escapes, and
  // the fragment ends up in neither path nor query.
  EXPECT_EQ(url.Origin(), "https://nfe.example:8443");
  EXPECT_EQ(url.path, "/a%20b/c");
  EXPECT_EQ(url.query, "d=1");
  EXPECT_EQ(ParseUrl("http://nfe.example").path, "/");
  // The last entry holds a line break, which inside a request would begin a header of its own.
  for (const char* bad : {"", "nfe.example/a", "file:///etc/passwd", "ftp://nfe.example/", "http://a/b\r\nc: d"}) {
    EXPECT_THROW(SendHttp({.url = bad}), ENetError) << bad;
    EXPECT_FALSE(TryParseUrl(bad)) << bad;
  }
}

TEST(Http, SendsFormsAndBinaryBodiesAsTheyAre) {
  const LoopbackServer server([](const ReceivedRequest& request) { return Reply{.body = request.body}; });
  // The lone byte E7 is not valid UTF-8 and must be escaped as it is, as %E7, without conversion.
  HttpRequest form = FormPost(server.Url(), {{"a b", "1&2=\xE7"}, {"c", std::string(20'000, 'x')}});
  form.basic_login = {"ana", "a:b"};
  EXPECT_THAT(SendHttp(form).body, StartsWith("a%20b=1%262%3D%E7&c=xxx"));
  // The login is split at the first colon, so a password may contain one.
  EXPECT_EQ(server.Requests()[0].Header("Authorization"), "Basic " + EncodeBase64("ana:a:b"));
  EXPECT_EQ(server.Requests()[0].Header("Content-Type"), kFormContentType);

  const std::string bytes = RandomBytes(100'000);
  EXPECT_EQ(
      SendHttp({.method = "PUT", .url = server.Url(), .body = bytes, .aws_signing = {{"id", "key", "sa-east-1"}}}).body,
      bytes);
  const ReceivedRequest put = server.Requests()[1];
  EXPECT_EQ(put.method, "PUT");
  // The signature covers this hash, so it must be taken from exactly the bytes that were sent.
  EXPECT_EQ(put.Header("x-amz-content-sha256"), EncodeHex(Sha256(bytes)));
  // The signed header names are in alphabetical order, and the comma at the end of the expected
  // text shows that no further name follows.
  EXPECT_THAT(put.Header("Authorization"),
              AllOf(StartsWith("AWS4-HMAC-SHA256 Credential=id/"), HasSubstr("/sa-east-1/s3/aws4_request"),
                    HasSubstr("SignedHeaders=content-type;host;x-amz-content-sha256;x-amz-date,")));

  EXPECT_THROW(SendHttp({.url = server.Url(), .headers = {"A: b\r\nC: d"}}), ENetError);
}

TEST(Http, ErrorStatusesTimeOutsAndTruncatedRepliesThrow) {
  const LoopbackServer missing(Reply{.status = 404});
  // The status belongs in the message but the query does not, since it can carry a password.
  EXPECT_THAT(Thrown<EHttpStatusError>([&] { SendHttp({.url = missing.Url("/a?senha=segredo")}); }),
              AllOf(HasSubstr("Not Found (404)"), Not(HasSubstr("segredo"))));

  const LoopbackServer slow(Reply{.delay = 1min});
  EXPECT_THAT(Thrown<ENetError>([&] { SendHttp({.url = slow.Url(), .time_out = 100ms}); }),
              HasSubstr("o servidor não respondeu a tempo"));

  const LoopbackServer broken(Reply{.body = "0123456789", .truncated = true});
  EXPECT_THROW(SendHttp({.url = broken.Url()}), ENetError);
}

TEST(Http, VerifiesTheServerAndShowsTheClientsCertificate) {
  const LoopbackServer server(Reply{.body = "ok"}, kMutualTls);
  const auto client = std::make_shared<Certificate>(SignerCertificate());
  const auto get = [&](const TlsOptions& tls) { return SendHttp({.url = server.Url(), .tls = tls}).body; };

  // First no ca_file vouches for the server's certificate, then the client shows none of its own.
  // Both must fail before a request gets through, hence the empty list.
  EXPECT_THROW(get({.client_certificate = client}), ENetError);
  EXPECT_THROW(get({.ca_file = AuthorityFile()}), ENetError);
  EXPECT_TRUE(server.Requests().empty());

  EXPECT_EQ(get({.ca_file = AuthorityFile(), .client_certificate = client}), "ok");
  EXPECT_EQ(server.Requests().at(0).client_name, kSignerName);
  // Turning off verify_peer makes up for the absent ca_file only. The server still demands the
  // client's certificate.
  EXPECT_EQ(get({.client_certificate = client, .verify_peer = false}), "ok");
}

TEST(Http, RedirectsKeepLoginsAtTheirOrigin) {
  const LoopbackServer target(Reply{.body = "there"});
  const LoopbackServer first([&](const ReceivedRequest& request) {
    // The first step is a 307 within the same origin, which keeps method, body and login. The
    // second is a 302 to another port and so to another origin: the POST becomes a GET and the
    // login is dropped.
    return request.path == "/" ? RedirectTo("/again", 307) : RedirectTo(target.Url());
  });
  HttpRequest post = FormPost(first.Url(), {{"a", "1"}});
  post.basic_login = {"ana", "senha"};
  EXPECT_EQ(SendHttp(post).body, "there");

  EXPECT_EQ(first.Requests().at(1).body, "a=1");
  EXPECT_NE(first.Requests().at(1).Header("Authorization"), "");
  EXPECT_EQ(target.Requests().at(0).method, "GET");
  EXPECT_EQ(target.Requests().at(0).Header("Authorization"), "");
}

TEST(Http, RedirectsNeverLeaveHttpsNorGoOnForEver) {
  const LoopbackServer plain(Reply{});
  const LoopbackServer secure(RedirectTo(plain.Url()), kTls);
  // Starts on plain HTTP, moves up to HTTPS and is then sent back down, so the check has to apply
  // to each step and not just to the first URL.
  const LoopbackServer up_and_down(RedirectTo(secure.Url()));
  const LoopbackServer to_file(RedirectTo("file:///etc/passwd"));
  const LoopbackServer loop(RedirectTo("/"));
  for (const LoopbackServer* server : {&secure, &up_and_down, &to_file, &loop}) {
    // The authority is supplied so that the TLS handshake succeeds and the error can only come
    // from the redirect.
    EXPECT_THAT(Thrown<ENetError>([&] { SendHttp({.url = server->Url(), .tls = {.ca_file = AuthorityFile()}}); }),
                HasSubstr("redirecion"));
  }
  EXPECT_TRUE(plain.Requests().empty());
}

TEST(Http, UsesOnlyAnExplicitProxy) {
  const LoopbackServer proxy(Reply{.body = "proxy"});
  const LoopbackServer server(Reply{.body = "direct"});
  // Many HTTP clients obey this variable, but the request below must still go direct. Finally
  // removes it even if the test leaves early, so later tests do not see it.
  setenv("http_proxy", proxy.Url().c_str(), 1);
  const Finally restore([] { unsetenv("http_proxy"); });

  EXPECT_EQ(SendHttp({.url = server.Url()}).body, "direct");
  // The proxy answers by itself without forwarding, so the body tells which way the request went.
  EXPECT_EQ(SendHttp({.url = server.Url(), .proxy = {Format("127.0.0.1:%d", proxy.Port()), {"ana", "x"}}}).body,
            "proxy");
  EXPECT_EQ(proxy.Requests().at(0).Header("Proxy-Authorization"), "Basic " + EncodeBase64("ana:x"));
}

}  // namespace
}  // namespace kmr::test
