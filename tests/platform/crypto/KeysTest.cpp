/*
 * Tests digests, certificates and stored secrets against outside evidence such as published
 * hashes, the openssl program and a secret sealed beforehand. Certificates are generated or taken
 * from the shared test ones, then read back through Parse or, from a file, through LoadCertificate
 * and its cache. Secrets depend on shared state: SetSecretKeyFile chooses the key for the
 * EncryptSecret and DecryptSecret calls after it, so the order of calls matters.
 */
#include "tests/support/Keys.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "platform/crypto/Hash.h"
#include "platform/crypto/Secrets.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Process.h"
#include "platform/runtime/Text.h"
#include "tests/support/FixedClock.h"
#include "tests/support/Thrown.h"

namespace kmr::test {
namespace {

using namespace platform;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

TEST(Hash, GivesThePublishedDigests) {
  EXPECT_EQ(EncodeHex(Sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(EncodeHex(Sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Certificate, OpenSslReadsAGeneratedOne) {
  const FixedClock clock({.year = 2030, .month = 5, .day = 10, .hour = 12});
  const Certificate made = Certificate::Generate({.common_name = "Ação, Ltda", .key = KeyKind::kEllipticP256});
  EXPECT_EQ(made.Subject(), "CN=Ação, Ltda");
  EXPECT_EQ(made.CommonName(), "Ação, Ltda");
  // Validity starts one day before the fixed clock's 10 May. This is local time, three hours
  // behind GMT, so openssl prints 15:00 below.
  EXPECT_EQ(DateTimeToStr(made.ValidFrom()), "09/05/2030 12:00:00");

  const std::string pem =
      RunProgram({"openssl", "pkcs12", "-passin", "pass:x", "-nokeys"}, {.input = made.Pkcs12("x")});
  EXPECT_THAT(RunProgram({"openssl", "x509", "-noout", "-startdate"}, {.input = pem}),
              HasSubstr("May  9 15:00:00 2030 GMT"));
}

TEST(Certificate, ReadsEveryKindOfFileWithItsChain) {
  const HostFolder host;
  const Certificate& signer = SignerCertificate();
  const std::string pem = host.Write("signer.pem", signer.Pem());
  const std::string old_ciphers =
      RunProgram({"openssl", "pkcs12", "-export", "-legacy", "-in", pem, "-passout", "pass:ç1"});
  // The authority comes first and the key precedes the signer's certificate, so Parse must pick
  // the certificate that matches the key instead of the first one.
  const std::string issuer_first = AuthorityCertificate().ChainPem() + signer.KeyPem() +
                                   ReplaceFirst(signer.ChainPem(), AuthorityCertificate().ChainPem(), "");
  const std::pair<std::string, std::string> files[] = {
      {signer.Pem(), ""}, {issuer_first, ""}, {signer.Pkcs12(""), ""}, {old_ciphers, "ç1"}};
  for (const auto& [bytes, password] : files) EXPECT_EQ(Certificate::Parse(bytes, password).Pem(), signer.Pem());

  EXPECT_THROW(Certificate::Parse(signer.ChainPem()), ECryptoError);
  // A key must be present and must also fit: the server's key belongs to no certificate in the
  // signer's chain.
  EXPECT_THROW(Certificate::Parse(signer.ChainPem() + ServerCertificate().KeyPem()), ECryptoError);
  EXPECT_THROW(Certificate::Parse(""), ECryptoError);
}

TEST(Certificate, TheCacheFollowsTheFileAndNeverServesAWrongPassword) {
  const HostFolder host;
  const std::string path = host.Write("a.pfx", ServerCertificate().Pkcs12("certa"));
  // This compares pointers, not contents, so the second call has to return the cached object.
  EXPECT_EQ(LoadCertificate(path, "certa"), LoadCertificate(path, "certa"));
  // The right password has just filled the cache for this path, so a lookup by path alone would
  // let the wrong one through.
  EXPECT_THAT(Thrown<ECryptoError>([&] { LoadCertificate(path, "errada"); }),
              AllOf(HasSubstr("a.pfx"), HasSubstr("senha"), Not(HasSubstr("errada"))));

  host.Write("a.pfx", AuthorityCertificate().Pkcs12("certa"));
  EXPECT_EQ(LoadCertificate(path, "certa")->Der(), AuthorityCertificate().Der());
  EXPECT_THROW(LoadCertificate(host.Path("missing.pfx")), ECryptoError);
}

TEST(Secrets, RoundTripUnderAKeyThatOnlyTheUserReads) {
  const HostFolder host;
  SetSecretKeyFile(host.Path("new/folder/key"));
  EXPECT_EQ(DecryptSecret("typed in the clear"), "typed in the clear");
  EXPECT_EQ(EncryptSecret(""), "");

  const std::string stored = EncryptSecret("sênha\n1");
  EXPECT_TRUE(IsStoredSecret(stored));
  EXPECT_NE(stored, EncryptSecret("sênha\n1"));
  EXPECT_EQ(DecryptSecret(stored), "sênha\n1");
  // Text that already looks sealed is sealed once more, so a single decryption returns the sealed
  // form and not "sênha\n1".
  EXPECT_EQ(DecryptSecret(EncryptSecret(stored)), stored);

  struct stat status {};
  ASSERT_EQ(stat(host.Path("new/folder/key").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600U);
}

// Sealed by OpenSSL's EVP interface, as every earlier version stored its secrets, under the key of bytes 0 to 31.
TEST(Secrets, ThoseStoredBeforeStillRead) {
  const HostFolder host;
  std::string key;
  // The first byte is zero and would end a C string, hence the appending byte by byte.
  for (char byte = 0; byte < 32; ++byte) key += byte;
  SetSecretKeyFile(host.Write("old.key", key));
  EXPECT_EQ(DecryptSecret("kmrsecret1:oKQkf7PijfdpuelnjbnYDt0pUp5YAp02AsBsaRSVIigfC3tGG62uvOr="), "sênha antiga");
}

TEST(Secrets, DamageAndAnotherKeyAreErrors) {
  const HostFolder host;
  const std::string stored = EncryptSecret("senha");
  std::string changed = stored;
  // Choosing between two letters guarantees a real change whatever stood there. The cut at 19
  // below leaves 8 characters after the 11 of the "kmrsecret1:" prefix.
  changed[28] = changed[28] == 'A' ? 'B' : 'A';
  for (const std::string& damaged : {changed, stored.substr(0, 19), stored + "!"}) {
    EXPECT_THROW(DecryptSecret(damaged), ECryptoError) << damaged;
  }

  SetSecretKeyFile(host.Path("other.key"));
  // No key file exists here yet, so the error names the path. Once EncryptSecret has created one,
  // the same secret fails because the key differs.
  EXPECT_THAT(Thrown<ECryptoError>([&] { DecryptSecret(stored); }), HasSubstr("other.key"));
  EncryptSecret("creates the key");
  EXPECT_THROW(DecryptSecret(stored), ECryptoError);
}

}  // namespace
}  // namespace kmr::test
