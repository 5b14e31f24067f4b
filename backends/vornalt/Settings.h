#pragma once

// The settings objects of the service component. They are plain values, read when an operation runs.

#include <string>

#include "backends/report/Renderer.h"
#include "platform/net/Mail.h"

namespace kmr::vornalt {

// In the order of the NF-e library's TCertificadoKind. All but the smart card, which is refused, mean the same here.
enum class CertificateKind { kMemory, kLocalMachine, kFile, kActiveDirectory, kSmartCard };

// Which certificate to use. A file wins over a name.
struct CertificateChoice {
  CertificateKind Kind = CertificateKind::kFile;
  std::string File;  // PKCS #12 or PEM; a relative path lies under the host program's folder
  std::string Password;
  std::string Name;  // subjects or common names, one a line; the first that the store holds is used
};

struct ISignerSettings {
  CertificateChoice Certificate;
  std::string ElementName;  // when given, only an element of that name is signed
};

struct IHttpSettings {
  CertificateChoice Certificate;  // shown to SOAP servers
  std::string Proxy;              // "host:port"; empty for none
  std::string ProxyUser;
  std::string ProxyPassword;
  int TimeOut = 0;  // milliseconds; 0 for a minute
  bool IgnoreInvalidCertificates = false;

  // Authorities that HTTPS and mail trust besides the system's; when empty, the store's kAuthoritiesFile if it exists.
  std::string CaFile;
};

struct IEmailSettings {
  std::string Server;
  int Port = 0;
  platform::SmtpSecurity Security = platform::SmtpSecurity::kNone;  // in the order of the NF-e library's TUseTLS
  int TimeOut = 0;                                                  // milliseconds; 0 for a minute
  int Attempts = 0;                                                 // at least one is made
  bool Authenticate = false;
  std::string User;
  std::string Password;

  std::string From;
  std::string Cc;
  std::string Bcc;
  std::string Subject;
  std::string Message;
  bool Html = false;

  bool UseOAuth2 = false;
  std::string OAuthProvider;  // "Google" or "Gmail"; "Microsoft", "Outlook" or "Office365"
  std::string ClientId;
  std::string ClientSecret;
  std::string TenantId;

  // When given, these stand for the provider's public ones.
  std::string AuthorizationEndpoint;
  std::string TokenEndpoint;
  std::string Scope;

  // Every exchange with the provider rewrites these three, and the caller keeps them.
  std::string AccessToken;
  std::string RefreshToken;
  std::string ExpireIn;  // when the access token expires, as an XML date and time
};

using IPrintSettings = report::PrintSettings;

}  // namespace kmr::vornalt
