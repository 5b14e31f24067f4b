#include "tests/support/SmtpServer.h"

#include <thread>

#include "platform/runtime/Encoding.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Numbers.h"
#include "tests/support/Keys.h"
#include "tests/support/Ports.h"

namespace kmr::test {

using namespace platform;

namespace {

constexpr const char* kTlsModes[] = {"none", "starttls", "implicit"};

void WaitForFile(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!FileExists(path)) {
    if (std::chrono::steady_clock::now() > deadline) throw Exception("the SMTP server did not start");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

ReceivedMail ReadMail(const Json& json) {
  ReceivedMail mail{.sender = json["sender"].Text(),
                    .encrypted = json["encrypted"].Text() == "true",
                    .mechanism = json["mechanism"].Text(),
                    .raw = json["raw"].Text(),
                    .body_type = json["body_type"].Text(),
                    .body = json["body"].Text()};
  for (const Json& recipient : json["recipients"].Items()) mail.recipients.push_back(recipient.Text());
  for (const std::string& name : json["headers"].Names()) mail.headers[name] = json["headers"][name].Text();
  for (const std::string& name : json["attachments"].Names()) {
    mail.attachments[name] = DecodeBase64(json["attachments"][name].Text());
  }
  return mail;
}

}  // namespace

SmtpServer::SmtpServer(const SmtpServerOptions& options) {
  WriteFile(folder_.Path("server.pem"), ServerCertificate().Pem());
  // Debian's own interpreter, since another on the PATH would not see the aiosmtpd package.
  program_.emplace(ServerCommand({"/usr/bin/python3", "-B", SourcePath("tests/support/smtp_server.py"), folder_.Path(),
                                  kTlsModes[static_cast<int>(options.tls)], options.user, options.secret,
                                  std::to_string(options.temporary_failures), options.silent_goodbye ? "true" : "false",
                                  options.refused}));
  WaitForFile(folder_.Path("port"));
  port_ = StrToInt(ReadFile(folder_.Path("port")));
}

std::vector<ReceivedMail> SmtpServer::Messages() const {
  std::vector<ReceivedMail> messages;
  for (const std::string& name : ListFiles(folder_.Path(), "*.json")) {
    messages.push_back(ReadMail(Json::Parse(ReadFile(folder_.Path(name)))));
  }
  return messages;
}

}  // namespace kmr::test
