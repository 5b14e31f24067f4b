/*
 * Sends messages through SendMail to SMTP servers that run inside the test, then compares what
 * each server recorded with what was asked for. AccountAt builds an account from the port that a
 * server reports, so the server has to exist before its account, and Simple supplies a small valid
 * message wherever the content does not matter. Bad fields are tried on ComposeMail alone, with no
 * server at all. Failures have to come as ENetError, and where the server gave a reply its code
 * has to be in the text.
 */
#include "platform/net/Mail.h"

#include <gmock/gmock.h>

#include "platform/runtime/System.h"
#include "platform/runtime/Text.h"
#include "tests/support/FixedClock.h"
#include "tests/support/Keys.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/Thrown.h"

namespace kmr::test {
namespace {

using namespace platform;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using Tls = SmtpServerOptions::Tls;
using enum SmtpSecurity;

MailMessage Simple() { return {.from = "loja@a.example", .to = "ana@b.example", .subject = "Nota", .body = "Olá"}; }

// The authority file is set for unencrypted accounts too, so a test that wants a client that
// cannot verify the server only has to clear tls.
SmtpAccount AccountAt(const SmtpServer& server, SmtpSecurity security = kNone) {
  return {.host = "127.0.0.1", .port = server.Port(), .security = security, .tls = {.ca_file = AuthorityFile()}};
}

TEST(Mail, ArrivesIntactWithTheBlindCopyHidden) {
  const SmtpServer server;
  const FixedClock clock({.year = 2026, .month = 2, .day = 3, .hour = 4, .minute = 5});
  // The body has a line with a lone dot, which ends the data in SMTP unless the sender doubles or
  // encodes it, and a run of 2000 characters, past the 998 that a mail line may have. The
  // attachments add accents and quotes in a name, random bytes, and empty content.
  const MailMessage message{
      .from = "Loja São João <loja@a.example>",
      .to = "ana@b.example; \"Silva, Rui\" <rui@b.example>;",
      .cc = "contador@c.example",
      .bcc = "oculto@d.example",
      .subject = "Emissão da nota fiscal eletrônica número 123, série única — ação necessária até amanhã",
      .body = "<p>Olá</p>\r\n.\r\n" + std::string(2000, 'x'),
      .html = true,
      .attachments = {{"nota.xml", "<a>ç\n</a>"}, {"relatório \"1\".pdf", RandomBytes(5000)}, {"vazio", ""}}};
  SendMail(AccountAt(server), message);

  const ReceivedMail mail = server.Messages().at(0);
  EXPECT_EQ(mail.sender, "loja@a.example");
  // The blind copy belongs in the envelope, or it would not be delivered, but the raw text must
  // not show it.
  EXPECT_THAT(mail.recipients, ElementsAre("ana@b.example", "rui@b.example", "contador@c.example", "oculto@d.example"));
  EXPECT_THAT(mail.raw, Not(HasSubstr("oculto")));
  EXPECT_EQ(mail.headers.at("From"), message.from);
  // A semicolon separates recipients while the comma inside the quotes is part of a name, and the
  // semicolon at the end adds no empty recipient.
  EXPECT_EQ(mail.headers.at("To"), "ana@b.example, \"Silva, Rui\" <rui@b.example>");
  EXPECT_EQ(mail.headers.at("Subject"), message.subject);
  EXPECT_EQ(mail.headers.at("Date"), "Tue, 03 Feb 2026 04:05:00 -0300");
  EXPECT_EQ(mail.body_type, "text/html");
  EXPECT_EQ(mail.body, message.body);
  for (const auto& [name, content] : message.attachments) EXPECT_EQ(mail.attachments.at(name), content) << name;
  for (const std::string_view line : SplitLines(mail.raw)) EXPECT_LE(line.size(), 78U) << line;
}

TEST(Mail, RefusesLineBreaksAndBadAddresses) {
  // Each row spoils one field of a message that is otherwise valid, so the refusal can only come
  // from that field. A line break let through would start a header or an SMTP command of its own,
  // and " ; " has a separator but no address.
  const std::pair<std::string MailMessage::*, const char*> faults[] = {
      {&MailMessage::subject, "a\r\nBcc: x@y.example"},
      {&MailMessage::to, "Ana\n<a@b.example>"},
      {&MailMessage::bcc, "a@b.example>\r\nRCPT TO:<c@d.example"},
      {&MailMessage::cc, "sem arroba"},
      {&MailMessage::to, " ; "},
      {&MailMessage::from, ""},
  };
  for (const auto& [field, value] : faults) {
    MailMessage message = Simple();
    message.*field = value;
    EXPECT_THROW(ComposeMail(message), ENetError) << value;
  }
}

TEST(Mail, EachSecurityModeEncryptsAsItPromises) {
  const SmtpServer plain;
  const SmtpServer upgrading({.tls = Tls::kStartTls});
  const SmtpServer implicit({.tls = Tls::kImplicit});
  // With kNone the session stays in clear even where the server offers STARTTLS; kTryStartTls
  // encrypts when it is offered and goes on without it when it is not.
  const std::tuple<const SmtpServer&, SmtpSecurity, bool> cases[] = {{upgrading, kNone, false},
                                                                     {upgrading, kRequireStartTls, true},
                                                                     {upgrading, kTryStartTls, true},
                                                                     {plain, kTryStartTls, false},
                                                                     {implicit, kImplicitTls, true}};
  for (const auto& [server, security, encrypted] : cases) {
    SendMail(AccountAt(server, security), Simple());
    EXPECT_EQ(server.Messages().back().encrypted, encrypted) << static_cast<int>(security);
  }

  EXPECT_THROW(SendMail(AccountAt(plain, kRequireStartTls), Simple()), ENetError);
  // Trying is lenient about a missing offer only. Once the server offers STARTTLS, a certificate
  // that cannot be verified ends in an error and not in a message sent in clear.
  SmtpAccount distrustful = AccountAt(upgrading, kTryStartTls);
  distrustful.tls = {};
  EXPECT_THROW(SendMail(distrustful, Simple()), ENetError);
}

// The server has the message once it says so; a sender that then waited for the goodbye could die in the wait and send
// it again.
TEST(Mail, IsSentOnceTheServerTakesItWhateverItSaysToTheGoodbye) {
  const SmtpServer plain({.silent_goodbye = true});
  const SmtpServer implicit({.tls = Tls::kImplicit, .silent_goodbye = true});
  for (const auto& [server, security] :
       {std::pair<const SmtpServer&, SmtpSecurity>{plain, kNone}, {implicit, kImplicitTls}}) {
    const auto start = std::chrono::steady_clock::now();
    SendMail(AccountAt(server, security), Simple());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(server.Messages().size(), 1U);
  }
}

TEST(Mail, LogsInRetriesTemporaryFailuresAndReportsRefusals) {
  const SmtpServer server({.user = "ana", .secret = "senha", .temporary_failures = 3});
  SmtpAccount account = AccountAt(server);
  account.login = {"ana", "errada"};
  EXPECT_THAT(Thrown<ENetError>([&] { SendMail(account, Simple()); }), HasSubstr("535"));

  // The order of the sends matters, since they use up the server's three temporary failures: this
  // one meets two in its two attempts and reports 451, and the next meets the third and gets
  // through on its retry.
  account.login = {"ana", "senha"};
  account.attempts = 2;
  EXPECT_THAT(Thrown<ENetError>([&] { SendMail(account, Simple()); }), HasSubstr("451"));
  SendMail(account, Simple());

  MailMessage partly_unknown = Simple();
  partly_unknown.cc = "unknown@b.example";
  EXPECT_THAT(Thrown<ENetError>([&] { SendMail(account, partly_unknown); }),
              HasSubstr(": o servidor respondeu \"550 5.1.1 no such user\""));
  // Still one message: the refusal of a single recipient stopped the whole send, so the known
  // recipient did not get a copy that a later retry would double.
  ASSERT_EQ(server.Messages().size(), 1U);
  EXPECT_EQ(server.Messages()[0].body, "Olá");
}

}  // namespace
}  // namespace kmr::test
