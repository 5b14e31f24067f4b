/*
 * Drives the network side of the component against servers on the local machine: SOAP calls,
 * resource downloads, the local update service and mail with a password or OAuth 2.0. Each test
 * sets the component's settings, makes the call and compares the result or the exception, and in
 * several cases also what the server recorded. Trust in the test authority is given explicitly by
 * TrustAuthority, so a TLS connection made before that call has to fail.
 */
#include <gmock/gmock.h>

#include "backends/vornalt/kmrVornalt.h"
#include "platform/runtime/Text.h"
#include "tests/support/FixedClock.h"
#include "tests/support/Keys.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/Thrown.h"

namespace kmr::test {
namespace {

using namespace platform;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using enum LoopbackServer::Security;

std::string Envelope(std::string_view body) {
  return Concat(R"(<s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope"><s:Body>)", body,
                "</s:Body></s:Envelope>");
}

class VornaltNetwork : public testing::Test {
 protected:
  std::string Post(const LoopbackServer& server) const {
    return component.PostSOAP(server.Url(), "<pedido> ç </pedido>", "urn:n/acao", "acaoResult", "urn:n");
  }

  HostFolder host;
  vornalt::TkmrVornalt component;
};

TEST_F(VornaltNetwork, PostsSoapOverMutualTlsToATrustedServerOnly) {
  const LoopbackServer server(Reply{.body = "ok"}, kMutualTls);
  component.HttpSettings.Certificate = {.File = SignerPkcs12File(), .Password = std::string(kSignerPassword)};
  // The client certificate is already set, so what is missing is trust in the certificate of the
  // server.
  EXPECT_THROW(Post(server), ENetError);

  TrustAuthority(host);
  EXPECT_EQ(Post(server), "ok");
  // The refused connection left no request behind, so the first one recorded is that of the second
  // call.
  const ReceivedRequest request = server.Requests().at(0);
  EXPECT_EQ(request.body, "<pedido> ç </pedido>");
  // SOAP 1.2 carries the action as a parameter of the content type and not in a header of its own.
  EXPECT_EQ(request.Header("Content-Type"), R"(application/soap+xml; charset=utf-8; action="urn:n/acao")");
  EXPECT_EQ(request.client_name, kSignerName);
}

TEST_F(VornaltNetwork, GivesTheResultElseTheUsualMessageElseTheWholeReply) {
  // In the first case the result is found although its namespace is not the one asked for, and the
  // inherited namespace is written on the extracted element. In the third the escaped text comes
  // back still escaped.
  const std::pair<std::string, std::string> cases[] = {
      {"<nfeResultMsg><acaoResult xmlns='urn:o'><ret>é</ret></acaoResult></nfeResultMsg>",
       "<ret xmlns=\"urn:o\">é</ret>"},
      {"<nfeResultMsg><ret/></nfeResultMsg>", "<ret/>"},
      {"<acaoResult>&lt;ret/&gt;</acaoResult>", "&lt;ret/&gt;"},
      {"<outro/>", Envelope("<outro/>")},
  };
  // The temporary server lives until the end of the full expression, and so for the whole call.
  for (const auto& [body, result] : cases) EXPECT_EQ(Post(LoopbackServer(Reply{.body = Envelope(body)})), result);
}

TEST_F(VornaltNetwork, FaultsAndErrorStatusesThrow) {
  const std::string fault = Envelope("<s:Fault><s:Reason><s:Text>Ação inválida</s:Text></s:Reason></s:Fault>");
  // The text of a fault is reported for 200 and 500, but a 404 is reported by its status even if
  // the body holds a fault. A redirect is an error that names its destination.
  const std::pair<Reply, const char*> cases[] = {
      {{.status = 200, .body = fault}, "Ação inválida"},
      {{.status = 500, .body = fault}, "Ação inválida"},
      {{.status = 404, .body = fault}, "Not Found (404)"},
      {{.status = 404, .body = "<html>"}, "Not Found (404)"},
      {{.status = 302, .headers = {{"Location", "/login"}}}, "/login"},
  };
  for (const auto& [reply, message] : cases) {
    const LoopbackServer server(reply);
    EXPECT_THAT(Thrown<Exception>([&] { Post(server); }), HasSubstr(message));
  }
}

TEST_F(VornaltNetwork, UpdatesAResourceFromAZipAndKeepsItAfterABadDownload) {
  host.Write("source/list.ini", "[SP]");
  // The archive stores the file inside its folder, as source/list.ini. The update must still put
  // it at the target path, under the name given there.
  RunProgram({"python3", "-m", "zipfile", "-c", host.Path("list.zip"), host.Path("source")});
  const std::string zip = host.Read("list.zip");
  const std::string target = host.Path("lists/servers.ini");

  component.UpdateResource(LoopbackServer(Reply{.body = zip}).Url(), target);
  EXPECT_EQ(ReadFile(target), "[SP]");
  // The directory of a zip stands at its end, so the first 60 bytes are not a readable archive.
  // Neither failure may touch the file saved before.
  for (const Reply& bad : {Reply{.body = zip.substr(0, 60)}, Reply{.status = 500}}) {
    EXPECT_THROW(component.UpdateResource(LoopbackServer(bad).Url(), target), Exception);
  }
  EXPECT_EQ(ReadFile(target), "[SP]");
}

TEST_F(VornaltNetwork, AsksTheLocalUpdateService) {
  const LoopbackServer service(Reply{.body = "iniciado"});
  // The content has an ampersand and line breaks, which reach the service intact only if they are
  // encoded in the query.
  EXPECT_EQ(component.RequestAutoUpdaterLocal("1.2.3.4", "NFE", "a=1\r\nb=&\r\n", "GET", service.Url(), 1000000000, 42),
            "iniciado");
  const ReceivedRequest request = service.Requests().at(0);
  EXPECT_EQ(request.Field("versao") + request.Field("documento") + request.Field("pid"), "1.2.3.4NFE42");
  EXPECT_EQ(request.Field("conteudo"), "a=1\r\nb=&\r\n");
}

TEST_F(VornaltNetwork, MailsFilesOverStartTls) {
  TrustAuthority(host);
  const SmtpServer server({.tls = SmtpServerOptions::Tls::kStartTls, .user = "loja", .secret = "senha"});
  component.EmailSettings = {.Server = "127.0.0.1",
                             .Port = server.Port(),
                             .Security = SmtpSecurity::kRequireStartTls,
                             .Authenticate = true,
                             .User = "loja",
                             .Password = "senha",
                             .From = "loja@a.example",
                             .Bcc = "copia@a.example"};
  // The missing attachment must fail before a message is sent, because the first message recorded
  // below has to be the one of the next call.
  EXPECT_THROW(component.SendEmail("ana@b.example", host.Path("missing.xml")), EInOutError);
  component.SendEmail("ana@b.example", Concat(host.Write("a.xml", "<a/>"), kCrLf, host.Write("b.pdf", "%PDF"), kCrLf));

  const ReceivedMail mail = server.Messages().at(0);
  EXPECT_TRUE(mail.encrypted);
  // The blind copy appears among the recipients given to the server.
  EXPECT_THAT(mail.recipients, ElementsAre("ana@b.example", "copia@a.example"));
  EXPECT_THAT(mail.attachments, ElementsAre(std::pair("a.xml", "<a/>"), std::pair("b.pdf", "%PDF")));
}

TEST_F(VornaltNetwork, AuthorisesByOAuth2AndRenewsOnlyAnExpiredToken) {
  const SmtpServer server({.user = "loja", .secret = "token"});
  const LoopbackServer provider([](const ReceivedRequest& request) -> Reply {
    // The ampersand in the secret would split the field if it were not encoded, and the provider
    // would answer 401.
    if (request.Field("client_secret") != "s&1") return {.status = 401};
    // The redirect address must equal the one given to OAuth2AuthorizationRequest. The later
    // exchange receives only the code, so the component has to remember the address.
    if (request.Field("code") == "good" && request.Field("redirect_uri") == "http://localhost/back") {
      return {.body = R"({"access_token": "token", "refresh_token": "renew", "expires_in": 3600})"};
    }
    // This reply has no new refresh token, so the component must keep the old one, as the end of
    // the test checks.
    if (request.Field("refresh_token") == "renew") return {.body = R"({"access_token": "token", "expires_in": 3600})"};
    return {.status = 400, .body = R"({"error": "invalid_grant"})"};
  });
  vornalt::IEmailSettings& account = component.EmailSettings;
  account = {.Server = "127.0.0.1",
             .Port = server.Port(),
             .User = "loja",
             .From = "loja@a.example",
             .UseOAuth2 = true,
             .OAuthProvider = "outlook",
             .ClientId = "id",
             .ClientSecret = "s&1",
             .TenantId = "t1",
             .TokenEndpoint = provider.Url()};
  EXPECT_THAT(Thrown([&] { component.SendEmail("ana@b.example", ""); }), HasSubstr("não foi autorizada"));

  EXPECT_THAT(component.OAuth2AuthorizationRequest("http://localhost/back"),
              AllOf(StartsWith("https://login.microsoftonline.com/t1/"), HasSubstr("SMTP.Send"),
                    HasSubstr("client_id=id&redirect_uri=http%3A%2F%2Flocalhost%2Fback")));
  EXPECT_THAT(Thrown([&] { component.OAuth2AuthCodeToTokens("bad"); }), HasSubstr("invalid_grant"));
  {
    // One hour after 09:00 is 10:00 local time, or 13:00 UTC with local time three hours behind.
    // The block ends this clock before the later one starts.
    const FixedClock clock({.year = 2026, .month = 1, .day = 1, .hour = 9});
    component.OAuth2AuthCodeToTokens("good");
    component.SendEmail("ana@b.example", "");
    EXPECT_EQ(account.ExpireIn, "2026-01-01T13:00:00Z");
    // The two requests are the bad code and the good one. The mail sent within the hour asked for
    // no token.
    EXPECT_EQ(provider.Requests().size(), 2U);
  }
  const FixedClock later({.year = 2026, .month = 1, .day = 1, .hour = 10});
  // The mail server accepts only "token", so this mail can succeed only if the component renews
  // first. The clock stands exactly at the expiry, which already counts as expired.
  account.AccessToken = "expired";
  component.SendEmail("ana@b.example", "");
  EXPECT_EQ(account.RefreshToken, "renew");
  EXPECT_EQ(server.Messages().at(1).mechanism, "XOAUTH2");
}

}  // namespace
}  // namespace kmr::test
