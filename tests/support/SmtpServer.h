#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/Files.h"
#include "platform/runtime/Process.h"

namespace kmr::test {

// A message as Python's e-mail package understood it.
struct ReceivedMail {
  std::string sender;  // of the envelope
  std::vector<std::string> recipients;
  bool encrypted = false;
  std::string mechanism;  // by which the client logged in, such as "PLAIN" or "XOAUTH2"; empty when it did not
  std::string raw;
  std::map<std::string, std::string> headers;  // decoded
  std::string body_type;                       // "text/plain" or "text/html"
  std::string body;
  std::map<std::string, std::string> attachments;  // content by file name
};

struct SmtpServerOptions {
  enum class Tls { kNone, kStartTls, kImplicit };

  Tls tls = Tls::kNone;
  std::string user;             // when given, a login is demanded
  std::string secret;           // the password, and the XOAUTH2 token
  int temporary_failures = 0;   // so many messages are first answered "451"
  bool silent_goodbye = false;  // QUIT is never answered
  std::string refused;          // "MAIL" or "DATA": that command is answered "550" or "554", a refusal for good
};

// A real SMTP server, aiosmtpd, on a free port of 127.0.0.1, which runs while it lives. It shows ServerCertificate of
// Keys.h, and refuses any recipient whose address starts with "unknown".
class SmtpServer {
 public:
  explicit SmtpServer(const SmtpServerOptions& options = {});

  int Port() const { return port_; }

  // All that were accepted so far, oldest first.
  std::vector<ReceivedMail> Messages() const;

 private:
  platform::TemporaryFolder folder_;
  std::optional<platform::BackgroundProgram> program_;
  int port_ = 0;
};

}  // namespace kmr::test
