#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/crypto/CryptoError.h"
#include "platform/runtime/DateTime.h"

struct evp_pkey_st;
struct x509_st;

namespace kmr::platform {

class Certificate;

enum class KeyKind { kRsa2048, kEllipticP256 };

// What a generated certificate says.
struct CertificateRequest {
  std::string common_name;
  TDateTime valid_from = Now() - 1;  // local times
  TDateTime valid_until = Now() + 3650;
  KeyKind key = KeyKind::kRsa2048;      // only an RSA key signs XML
  std::string alternative_names;        // of a server, as in "DNS:localhost,IP:127.0.0.1"
  bool authority = false;               // it may issue others
  const Certificate* issuer = nullptr;  // null for a self-signed one
};

// An X.509 certificate with its private key and the issuers that came with it. Immutable, and safe to share between
// threads. Failures throw ECryptoError.
class Certificate {
 public:
  // Reads PKCS #12, the old ciphers included, or PEM that holds both the certificate and its key.
  static Certificate Parse(std::string_view bytes, std::string_view password = {});

  // Makes a new key and its certificate.
  static Certificate Generate(const CertificateRequest& request);

  std::string Subject() const;  // as in "CN=Loja, O=ICP-Brasil, C=BR"
  std::string CommonName() const;

  // In local time.
  TDateTime ValidFrom() const;
  TDateTime ValidUntil() const;

  // These hold no key: the certificate alone, and the certificate followed by its issuers.
  std::string Der() const;
  std::string ChainPem() const;

  // These hold the key, so write them with `owner_only`. Parse reads the last two.
  std::string KeyPem() const;
  std::string Pem() const { return ChainPem() + KeyPem(); }
  std::string Pkcs12(std::string_view password) const;

  // For the other platform layers.
  x509_st* Native() const { return chain_.front().get(); }
  evp_pkey_st* NativeKey() const { return key_.get(); }

 private:
  using Chain = std::vector<std::shared_ptr<x509_st>>;

  Certificate(Chain chain, std::shared_ptr<evp_pkey_st> key);

  Chain chain_;  // the key's own certificate comes first
  std::shared_ptr<evp_pkey_st> key_;
};

// The certificate in a file, shared by all threads and read again when the file changes. Throws ECryptoError, naming
// the file, when it cannot be read or the password is wrong.
std::shared_ptr<const Certificate> LoadCertificate(std::string_view path, std::string_view password = {});

}  // namespace kmr::platform
