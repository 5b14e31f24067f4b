/*
 * Computes a digest in one OpenSSL call; the two public functions differ only in the algorithm
 * they pass.
 */
#include "platform/crypto/Hash.h"

#include <openssl/evp.h>

#include "platform/crypto/OpenSsl.h"

namespace kmr::platform {

namespace {

std::string Digest(const EVP_MD* algorithm, std::string_view bytes) {
  // The algorithm sets the length: 20 bytes for SHA-1, 32 for SHA-256.
  std::string digest(EVP_MD_get_size(algorithm), '\0');
  if (!EVP_Digest(bytes.data(), bytes.size(), openssl::WritableBytes(digest.data()), nullptr, algorithm, nullptr)) {
    openssl::Fail("Não foi possível calcular o resumo criptográfico");
  }
  return digest;
}

}  // namespace

std::string Sha1(std::string_view bytes) { return Digest(EVP_sha1(), bytes); }
std::string Sha256(std::string_view bytes) { return Digest(EVP_sha256(), bytes); }

}  // namespace kmr::platform
