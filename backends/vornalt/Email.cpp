#include "backends/vornalt/Network.h"
#include "backends/vornalt/OAuth2.h"
#include "backends/vornalt/kmrVornalt.h"
#include "platform/runtime/Text.h"

namespace kmr::vornalt {

using namespace platform;

namespace {

MailMessage MessageOf(const IEmailSettings& settings, std::string_view addresses, std::string_view attachments) {
  MailMessage message{.from = settings.From,
                      .to = std::string(addresses),
                      .cc = settings.Cc,
                      .bcc = settings.Bcc,
                      .subject = settings.Subject,
                      .body = settings.Message,
                      .html = settings.Html};
  for (const std::string_view line : SplitLines(attachments)) {
    if (!TrimView(line).empty()) message.attachments.push_back(MailAttachment::FromFile(line));
  }
  return message;
}

SmtpAccount AccountOf(const IEmailSettings& settings, const IHttpSettings& http) {
  SmtpAccount account{.host = settings.Server,
                      .port = settings.Port,
                      .security = settings.Security,
                      .tls = {.ca_file = CaFileOf(http)},
                      .time_out = std::chrono::milliseconds(settings.TimeOut),
                      .attempts = settings.Attempts};
  if (settings.UseOAuth2) {
    account.login = {.user = settings.User};
    account.access_token = settings.AccessToken;
  } else if (settings.Authenticate) {
    account.login = {settings.User, settings.Password};
  }
  return account;
}

}  // namespace

void TkmrVornalt::SendEmail(std::string_view addresses, std::string_view attachments) {
  const MailMessage message = MessageOf(EmailSettings, addresses, attachments);
  if (EmailSettings.UseOAuth2) oauth2::EnsureAccessToken(EmailSettings, HttpSettings);
  SendMail(AccountOf(EmailSettings, HttpSettings), message);
}

std::string TkmrVornalt::OAuth2AuthorizationRequest(std::string_view redirection_endpoint) {
  redirection_endpoint_ = redirection_endpoint;
  return oauth2::AuthorizationUrl(EmailSettings, redirection_endpoint);
}

void TkmrVornalt::OAuth2AuthCodeToTokens(std::string_view code) {
  oauth2::ExchangeCode(EmailSettings, HttpSettings, code, redirection_endpoint_);
}

}  // namespace kmr::vornalt
