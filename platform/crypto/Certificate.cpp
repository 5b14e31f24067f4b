/*
 * Reads, generates and writes X.509 certificates together with their private keys, through
 * OpenSSL. Parse and Generate both end in a chain whose first certificate matches the key, and the
 * accessors and writers rely on that order. Output goes through Written, which collects what an
 * OpenSSL function prints to memory and throws when it fails. LoadCertificate adds a cache by file
 * and password on top of Parse.
 */
#include "platform/crypto/Certificate.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <ctime>

#include "platform/crypto/Hash.h"
#include "platform/crypto/OpenSsl.h"
#include "platform/runtime/Cache.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/System.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {

using namespace openssl;

namespace {

using Bio = Owned<BIO, BIO_free>;
using SharedKey = std::shared_ptr<EVP_PKEY>;
using SharedX509 = std::shared_ptr<X509>;

constexpr double kMinutesPerDay = 24 * 60;
constexpr std::size_t kSerialBytes = 16;

// What a file held, in the order it was read. The key may be null, and the chain may be empty or
// start with an issuer; Parse settles both.
struct Contents {
  std::vector<SharedX509> chain;
  SharedKey key;
};

// --- Reading

Bio Reader(std::string_view bytes) { return Bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size()))); }

Contents ReadPem(std::string_view bytes, std::string password) {
  Contents contents;
  // With a password at hand, even an empty one, OpenSSL never asks for one on the terminal.
  contents.key = {PEM_read_bio_PrivateKey(Reader(bytes).get(), nullptr, nullptr, password.data()), EVP_PKEY_free};
  // A second reader starts again from the first byte, because looking for the key has moved the
  // other one on. Key and certificates may thus come in either order.
  const Bio reader = Reader(bytes);
  // The end of the input shows up as a failed read, which leaves an error in OpenSSL's queue for
  // Parse to clear.
  while (X509* certificate = PEM_read_bio_X509(reader.get(), nullptr, nullptr, password.data())) {
    contents.chain.emplace_back(certificate, X509_free);
  }
  return contents;
}

// Many issuers still protect their files with RC2, which OpenSSL 3 keeps in a provider of its own.
void EnableOldCiphers() {
  // Being static, the provider is loaded on the first call and stays for the life of the process.
  // Keeping the fallbacks matters: otherwise loading this one by name would stop OpenSSL from
  // loading its default provider by itself.
  static const Owned<OSSL_PROVIDER, OSSL_PROVIDER_unload> provider(
      OSSL_PROVIDER_try_load(nullptr, "legacy", /*retain_fallbacks=*/1));
}

Contents ReadPkcs12(std::string_view bytes, const std::string& password) {
  EnableOldCiphers();
  const Owned<PKCS12, PKCS12_free> archive(d2i_PKCS12_bio(Reader(bytes).get(), nullptr));
  if (!archive) Fail("o conteúdo não é PKCS #12 nem PEM");

  EVP_PKEY* key = nullptr;
  X509* own = nullptr;
  STACK_OF(X509)* issuers = nullptr;
  if (!PKCS12_parse(archive.get(), password.c_str(), &key, &own, &issuers))
    Fail("senha incorreta ou arquivo danificado");

  // PKCS12_parse hands over ownership of all it returns, so the key and each certificate go
  // straight into shared pointers.
  Contents contents{.key = {key, EVP_PKEY_free}};
  if (own) contents.chain.emplace_back(own, X509_free);
  while (X509* issuer = sk_X509_shift(issuers)) contents.chain.emplace_back(issuer, X509_free);
  // The loop has emptied the stack and the chain owns its certificates, so just the container is
  // freed.
  sk_X509_free(issuers);
  return contents;
}

// --- Writing

template <class Write>
std::string Written(const Write& write) {
  // `write` follows OpenSSL's habit of returning a positive number on success. Functions for which
  // 0 is a valid length need a comparison in the lambda.
  const Bio writer(BIO_new(BIO_s_mem()));
  if (!writer || write(writer.get()) <= 0) Fail("Não foi possível escrever o certificado");
  char* data = nullptr;
  const long size = BIO_get_mem_data(writer.get(), &data);
  // Copies the bytes, since the buffer belongs to `writer` and goes away with it.
  return {data, static_cast<std::size_t>(size)};
}

// --- Times

TDateTime ToLocal(const ASN1_TIME* time) {
  std::tm utc{};
  if (!ASN1_TIME_to_tm(time, &utc)) Fail("O certificado tem uma data inválida");
  // TDateTime counts days, so seconds and minutes become fractions: with an offset of -180
  // minutes, -0.125 of a day is added and 12:00 UTC reads as 09:00.
  return kUnixEpoch + static_cast<double>(timegm(&utc)) / kSecondsPerDay + ReadClock().offset_minutes / kMinutesPerDay;
}

bool SetFromLocal(ASN1_TIME* time, TDateTime local) {
  const TDateTime utc = local - ReadClock().offset_minutes / kMinutesPerDay;
  return ASN1_TIME_set(time, Round((utc - kUnixEpoch) * kSecondsPerDay)) != nullptr;
}

// --- Generating

bool SetRandomSerial(X509* certificate) {
  const std::string random = RandomBytes(kSerialBytes);
  // The bytes are read as an unsigned number, so the serial is never negative. Its 128 bits also
  // stay within the 20 octets that X.509 allows.
  const Owned<BIGNUM, BN_free> serial(BN_bin2bn(Bytes(random), kSerialBytes, nullptr));
  return serial && BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate));
}

bool AddExtensions(X509* certificate, X509* issuer, const CertificateRequest& request) {
  const std::pair<int, std::string> extensions[] = {
      {NID_basic_constraints, request.authority ? "critical,CA:TRUE" : "critical,CA:FALSE"},
      {NID_key_usage, request.authority ? "critical,keyCertSign" : "critical,digitalSignature,nonRepudiation"},
      {NID_subject_key_identifier, "hash"},
      {NID_authority_key_identifier, request.issuer ? "keyid" : ""},
      {NID_subject_alt_name, request.alternative_names},
  };
  X509V3_CTX context{};
  // Lends both certificates to the extension builder: "hash" is computed from the subject's public
  // key, which must already be set, and "keyid" is taken from the issuer.
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  for (const auto& [id, value] : extensions) {
    // An empty value means the extension does not apply, as with the authority key identifier of a
    // self-signed certificate.
    if (value.empty()) continue;
    const Owned<X509_EXTENSION, X509_EXTENSION_free> extension(
        X509V3_EXT_conf_nid(nullptr, &context, id, value.c_str()));
    // X509_add_ext stores a copy, so `extension` still frees its own.
    if (!extension || !X509_add_ext(certificate, extension.get(), -1)) return false;
  }
  return true;
}

bool Issue(X509* certificate, EVP_PKEY* key, const CertificateRequest& request) {
  // Without an issuer the certificate signs itself, with its own new key.
  X509* issuer = request.issuer ? request.issuer->Native() : certificate;
  EVP_PKEY* issuer_key = request.issuer ? request.issuer->NativeKey() : key;
  // The order matters. The subject comes before the issuer name, which is copied from it when
  // self-signed; the public key comes before the extensions; and the signature comes last because
  // it covers all the rest. The first failing step stops the chain.
  return X509_set_version(certificate, X509_VERSION_3) && SetRandomSerial(certificate) &&
         X509_NAME_add_entry_by_NID(X509_get_subject_name(certificate), NID_commonName, MBSTRING_UTF8,
                                    Bytes(request.common_name), -1, -1, 0) &&
         X509_set_issuer_name(certificate, X509_get_subject_name(issuer)) &&
         SetFromLocal(X509_getm_notBefore(certificate), request.valid_from) &&
         SetFromLocal(X509_getm_notAfter(certificate), request.valid_until) && X509_set_pubkey(certificate, key) &&
         AddExtensions(certificate, issuer, request) && X509_sign(certificate, issuer_key, EVP_sha256());
}

}  // namespace

Certificate::Certificate(Chain chain, std::shared_ptr<evp_pkey_st> key)
    : chain_(std::move(chain)), key_(std::move(key)) {}

Certificate Certificate::Parse(std::string_view bytes, std::string_view password) {
  const auto read =
      Contains(bytes, "-----BEGIN ") ? ReadPem(bytes, std::string(password)) : ReadPkcs12(bytes, std::string(password));
  Chain chain = read.chain;
  // Files may list issuers first, so the owner is found by matching public keys. Without a private
  // key nothing matches, and Parse fails below.
  const auto own = std::ranges::find_if(chain, [&](const SharedX509& certificate) {
    return read.key && X509_check_private_key(certificate.get(), read.key.get());
  });
  ERR_clear_error();  // reading to the end, and trying each certificate, leave errors that mean nothing
  if (own == chain.end()) Fail("não há um certificado com a sua chave privada, ou a senha está incorreta");
  // Brings the match to the front and keeps the others in order: A, B, own, C becomes own, A, B,
  // C.
  std::rotate(chain.begin(), own, own + 1);
  return {std::move(chain), read.key};
}

Certificate Certificate::Generate(const CertificateRequest& request) {
  SharedKey key(request.key == KeyKind::kRsa2048 ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256"), EVP_PKEY_free);
  SharedX509 certificate(X509_new(), X509_free);
  if (!key || !certificate || !Issue(certificate.get(), key.get(), request))
    Fail("Não foi possível gerar o certificado");
  // The new certificate goes before a copy of its issuer's whole chain, so the result leads from
  // itself up to the last issuer known. A self-signed one stands alone.
  Chain chain = request.issuer ? request.issuer->chain_ : Chain();
  chain.insert(chain.begin(), std::move(certificate));
  return {std::move(chain), std::move(key)};
}

std::string Certificate::Subject() const {
  constexpr unsigned long kReadable =
      ASN1_STRFLGS_UTF8_CONVERT | ASN1_STRFLGS_ESC_CTRL | XN_FLAG_SEP_CPLUS_SPC | XN_FLAG_DN_REV | XN_FLAG_FN_SN;
  return Written([&](BIO* out) { return X509_NAME_print_ex(out, X509_get_subject_name(Native()), 0, kReadable) >= 0; });
}

std::string Certificate::CommonName() const {
  const X509_NAME* subject = X509_get_subject_name(Native());
  // Starting after -1 searches from the first entry, so the first common name is used if there are
  // several.
  const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
  if (index < 0) return "";
  const ASN1_STRING* name = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index));
  // An empty name prints 0 characters, which is success here, hence the comparison with 0.
  return Written([&](BIO* out) { return ASN1_STRING_print_ex(out, name, ASN1_STRFLGS_UTF8_CONVERT) >= 0; });
}

TDateTime Certificate::ValidFrom() const { return ToLocal(X509_get0_notBefore(Native())); }

TDateTime Certificate::ValidUntil() const { return ToLocal(X509_get0_notAfter(Native())); }

std::string Certificate::Der() const {
  return Written([&](BIO* out) { return i2d_X509_bio(out, Native()); });
}

std::string Certificate::ChainPem() const {
  std::string pem;
  for (const SharedX509& link : chain_) pem += Written([&](BIO* out) { return PEM_write_bio_X509(out, link.get()); });
  return pem;
}

std::string Certificate::KeyPem() const {
  // With no cipher given, the key is written unencrypted.
  return Written(
      [&](BIO* out) { return PEM_write_bio_PrivateKey(out, NativeKey(), nullptr, nullptr, 0, nullptr, nullptr); });
}

std::string Certificate::Pkcs12(std::string_view password) const {
  STACK_OF(X509)* issuers = sk_X509_new_null();
  // Starts at 1 because the certificate itself is passed separately. The stack borrows the
  // pointers, so freeing it later leaves the certificates to `chain_`.
  for (std::size_t i = 1; i < chain_.size(); ++i) sk_X509_push(issuers, chain_[i].get());
  // The zeros leave the ciphers, iteration counts and key type to OpenSSL's defaults.
  const Owned<PKCS12, PKCS12_free> archive(
      PKCS12_create(std::string(password).c_str(), nullptr, NativeKey(), Native(), issuers, 0, 0, 0, 0, 0));
  sk_X509_free(issuers);
  // A null archive makes the lambda return false, so a failed creation is reported like a failed
  // write.
  return Written([&](BIO* out) { return archive && i2d_PKCS12_bio(out, archive.get()); });
}

std::shared_ptr<const Certificate> LoadCertificate(std::string_view path, std::string_view password) {
  const auto parse = [&](const SourceFile& file) {
    return std::make_shared<Certificate>(Certificate::Parse(file.content, password));
  };
  try {
    // The password is part of the cache's key, so that a wrong one never gets what the right one opened.
    return CachedFromFile<Certificate>(path, parse, Sha256(password));
  } catch (const Exception& error) {
    // Failures in reading the file and in Parse both pass here, where the path is known and can be
    // added to the message.
    throw ECryptoError(Fmt("Não foi possível abrir o certificado \"%s\": %s", path, error.Message()));
  }
}

}  // namespace kmr::platform
