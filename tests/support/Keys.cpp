/*
 * Makes a small certificate family for tests: an authority, and a signer and a server that it
 * issues. Each is a function-local static, generated on first use and then shared, also between
 * threads. The remaining functions write these to files, install them in a host folder or sign
 * with them.
 */
#include "tests/support/Keys.h"

#include "backends/vornalt/CertificateStore.h"
#include "platform/crypto/XmlSignature.h"
#include "platform/runtime/Text.h"

namespace kmr::test {

using namespace platform;

namespace {

Certificate Lasting(CertificateRequest request) {
  request.valid_from = EncodeDate(2000, 1, 1);
  request.valid_until = EncodeDate(2099, 12, 31);
  return Certificate::Generate(request);
}

std::string Kept(std::string_view name, std::string_view bytes) {
  // One folder serves these files and goes when the process ends; writing a name again would
  // replace its file.
  static const TemporaryFolder folder;
  WriteFile(folder.Path(name), bytes);
  return folder.Path(name);
}

}  // namespace

// An RSA key takes a good part of a second to make, so only the signer has one.
const Certificate& AuthorityCertificate() {
  static const Certificate certificate =
      Lasting({.common_name = "Autoridade de Teste", .key = KeyKind::kEllipticP256, .authority = true});
  return certificate;
}

const Certificate& SignerCertificate() {
  static const Certificate certificate =
      Lasting({.common_name = std::string(kSignerName), .issuer = &AuthorityCertificate()});
  return certificate;
}

const Certificate& ServerCertificate() {
  static const Certificate certificate = Lasting({.common_name = "localhost",
                                                  .key = KeyKind::kEllipticP256,
                                                  .alternative_names = "DNS:localhost,IP:127.0.0.1",
                                                  .issuer = &AuthorityCertificate()});
  return certificate;
}

std::string AuthorityFile() {
  static const std::string path = Kept("authority.crt", AuthorityCertificate().ChainPem());
  return path;
}

std::string SignerPkcs12File() {
  static const std::string path = Kept("signer.pfx", SignerCertificate().Pkcs12(kSignerPassword));
  return path;
}

void InstallSigner(const HostFolder& host) {
  host.Write(Concat(vornalt::kStoreFolder, "signer.pem"), SignerCertificate().Pem());
}

void TrustAuthority(const HostFolder& host) {
  // Only the certificate goes out, without the authority's key.
  host.Write(vornalt::kAuthoritiesFile, AuthorityCertificate().ChainPem());
}

std::string Signed(std::string_view xml, std::string_view id) { return SignXml(xml, id, SignerCertificate()); }

}  // namespace kmr::test
