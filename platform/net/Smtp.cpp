#include <curl/curl.h>

#include <algorithm>
#include <thread>

#include "platform/net/Mail.h"
#include "platform/net/Mailbox.h"
#include "platform/net/Transfer.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {

namespace {

constexpr int kFirstPermanentReply = 500;
constexpr std::chrono::milliseconds kPauseBetweenAttempts(250);

std::string ServerUrl(const SmtpAccount& account) {
  const std::string host = Trim(account.host);
  if (host.empty() || host.find_first_of("/@?#") != kNotFound) {
    throw ENetError(Fmt("Servidor SMTP inválido: \"%s\".", host));
  }
  const std::string url = Concat(account.security == SmtpSecurity::kImplicitTls ? "smtps://" : "smtp://", host);
  return account.port > 0 ? Format("%s:%d", url, account.port) : url;
}

void SetAccount(Transfer& transfer, const SmtpAccount& account) {
  transfer.SetText(CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  if (account.security == SmtpSecurity::kRequireStartTls) transfer.SetNumber(CURLOPT_USE_SSL, CURLUSESSL_ALL);
  if (account.security == SmtpSecurity::kTryStartTls) transfer.SetNumber(CURLOPT_USE_SSL, CURLUSESSL_TRY);
  if (!account.login) return;
  transfer.SetText(CURLOPT_USERNAME, account.login->user);
  if (account.access_token.empty()) {
    transfer.SetText(CURLOPT_PASSWORD, account.login->password);
  } else {
    transfer.SetText(CURLOPT_XOAUTH2_BEARER, account.access_token);
    transfer.SetText(CURLOPT_LOGIN_OPTIONS, "AUTH=XOAUTH2");
  }
}

void SetEnvelope(Transfer& transfer, const MailMessage& message) {
  transfer.SetText(CURLOPT_MAIL_FROM, ParseMailboxes(message.from).front().address);
  std::vector<std::string> recipients;
  for (const std::string* list : {&message.to, &message.cc, &message.bcc}) {
    for (Mailbox& mailbox : ParseMailboxes(*list)) recipients.push_back(std::move(mailbox.address));
  }
  transfer.SetList(CURLOPT_MAIL_RCPT, recipients);
}

std::string Failure(std::string_view url) { return Concat("Não foi possível enviar o e-mail por ", url); }

// The server's refusal in its own words: its last reply of that code, the goodbye that follows it aside.
ExceptionMessage Refusal(std::string_view url, const ENetError& error, long reply, const Transfer& transfer) {
  const std::vector<std::string> lines = transfer.ReplyLines();
  const std::string code = std::to_string(reply);
  const auto refusal = std::ranges::find_if(lines.rbegin(), lines.rend(), [&](std::string_view line) {
    return line.starts_with(code) && (line.size() == code.size() || line[code.size()] == ' ');
  });
  if (refusal == lines.rend()) return Fmt("%s (resposta %d do servidor)", error.Message(), reply);
  return Fmt("%s: o servidor respondeu \"%s\"", Failure(url), *refusal);
}

}  // namespace

void SendMail(const SmtpAccount& account, const MailMessage& message) {
  const std::string url = ServerUrl(account);
  const std::string content = ComposeMail(message);
  for (int attempt = 1;; ++attempt) {
    Transfer transfer(url, account.tls, account.time_out);
    SetAccount(transfer, account);
    SetEnvelope(transfer, message);
    transfer.SetUpload(content);
    try {
      transfer.Perform(Failure(url));
      // The server's acceptance of the message was the sending. libcurl would await its answer to the goodbye for
      // two minutes, and a caller that died meanwhile would send the message again.
      transfer.Abandon();
      return;
    } catch (const ENetError& error) {
      const long reply = transfer.Number(CURLINFO_RESPONSE_CODE);
      if (attempt < account.attempts && reply < kFirstPermanentReply) {
        std::this_thread::sleep_for(kPauseBetweenAttempts);
      } else if (reply >= kFirstPermanentReply) {
        throw EMailRefused(Refusal(url, error, reply, transfer));
      } else if (reply >= 400) {
        throw ENetError(Refusal(url, error, reply, transfer));
      } else {
        throw;
      }
    }
  }
}

}  // namespace kmr::platform
