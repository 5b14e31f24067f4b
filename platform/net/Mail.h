#pragma once

// E-mail: composing a MIME message and handing it to an SMTP server. Safe for any thread.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/Connection.h"

namespace kmr::platform {

struct MailAttachment {
  // Named after the file. Throws EInOutError when it cannot be read.
  static MailAttachment FromFile(std::string_view path);

  std::string name;
  std::string content;
};

// An address is "a@b" or "Name <a@b>". The recipient fields take several, separated by "," or ";".
struct MailMessage {
  std::string from;
  std::string to;
  std::string cc;
  std::string bcc;  // goes in the envelope only
  std::string subject;
  std::string body;
  bool html = false;
  std::vector<MailAttachment> attachments;
};

// Throws ENetError, as ComposeMail would, unless the list names at least one address and every address is well formed.
// It lets a caller refuse a recipient before doing what the message is to report.
void CheckRecipients(std::string_view list);

// The message as it is sent, and as an .eml file holds it. Throws ENetError when the sender or all recipients are
// missing, an address is malformed, or a header would hold a line break.
std::string ComposeMail(const MailMessage& message);

enum class SmtpSecurity {
  kNone,
  kImplicitTls,      // TLS from the first byte
  kRequireStartTls,  // fails unless the server upgrades
  kTryStartTls,      // upgrades when the server offers it
};

struct SmtpAccount {
  std::string host;
  int port = 0;  // by default 465 with implicit TLS, else 25
  SmtpSecurity security = SmtpSecurity::kNone;
  std::optional<Credentials> login;
  std::string access_token;  // when given, the login's user authenticates by XOAUTH2
  TlsOptions tls;
  std::chrono::milliseconds time_out = kDefaultTimeOut;  // of each attempt; zero or less means the default
  int attempts = 1;                                      // a refusal that the server calls permanent ends them
};

// The server refused the message for good, with a reply of 500 or more: sending it again would change nothing.
KMR_EXCEPTION(EMailRefused, ENetError);

// Throws like ComposeMail, EMailRefused when the server refuses the message for good, and ENetError for any other
// failure, unless the server takes the message for every recipient.
void SendMail(const SmtpAccount& account, const MailMessage& message);

}  // namespace kmr::platform
