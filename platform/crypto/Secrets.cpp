#include "platform/crypto/Secrets.h"

// The block cipher's own functions, which the library keeps but would have its EVP interface replace: see RunCipher.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/aes.h>
#include <openssl/crypto.h>
#include <openssl/modes.h>

#include <mutex>

#include "platform/crypto/OpenSsl.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Finally.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/System.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {

using namespace openssl;

namespace {

// After the mark come, in Base64, the nonce, the cipher text and the tag.
constexpr std::string_view kMark = "kmrsecret1:";
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

std::mutex key_file_mutex;
std::string replaced_key_file;

// A service may run without HOME.
std::string ReadKey(const std::string& path) {
  std::string key = FileExists(path) ? ReadFile(path) : "";
  if (key.size() != kKeySize)
    throw ECryptoError(Fmt("A chave dos segredos, \"%s\", não existe ou está danificada.", path));
  return key;
}

std::string ReadOrCreateKey(const std::string& path) {
  if (!FileExists(path)) {
    ForceDirectories(ExtractFilePath(path));
    // When two processes race here, both go on with the winner's key.
    WriteNewFile(path, RandomBytes(kKeySize), {.owner_only = true, .durable = true});
  }
  return ReadKey(path);
}

void EncryptBlock(const unsigned char in[16], unsigned char out[16], const void* schedule) {
  AES_encrypt(in, out, static_cast<const AES_KEY*>(schedule));
}

// Turns `text` in place with AES-256-GCM. Encrypting fills `tag`; decrypting checks it.
// By the block cipher and the mode themselves, which need no set-up: the EVP interface sets itself up at its first use,
// which takes some 2 ms, and a database's opening decrypts its server's password before anything else.
bool RunCipher(bool encrypt, std::string_view key, std::string_view nonce, std::string& text, std::string& tag) {
  AES_KEY schedule;
  const Finally forget([&] { OPENSSL_cleanse(&schedule, sizeof schedule); });
  if (AES_set_encrypt_key(Bytes(key), static_cast<int>(8 * key.size()), &schedule) != 0) return false;
  const Owned<GCM128_CONTEXT, CRYPTO_gcm128_release> mode(CRYPTO_gcm128_new(&schedule, EncryptBlock));
  if (!mode) return false;
  CRYPTO_gcm128_setiv(mode.get(), Bytes(nonce), nonce.size());
  unsigned char* data = WritableBytes(text.data());
  if (encrypt) {
    if (CRYPTO_gcm128_encrypt(mode.get(), data, data, text.size()) != 0) return false;
    CRYPTO_gcm128_tag(mode.get(), WritableBytes(tag.data()), kTagSize);
    return true;
  }
  return CRYPTO_gcm128_decrypt(mode.get(), data, data, text.size()) == 0 &&
         CRYPTO_gcm128_finish(mode.get(), Bytes(tag), kTagSize) == 0;
}

[[noreturn]] void FailToDecrypt() {
  Fail("Um segredo armazenado está danificado ou foi gravado com a chave de outro usuário; informe-o novamente");
}

std::string SealedBytes(std::string_view stored) {
  try {
    return DecodeBase64(stored.substr(kMark.size()));
  } catch (const EConvertError&) {
    FailToDecrypt();
  }
}

}  // namespace

std::string EncryptSecret(std::string_view secret) {
  if (secret.empty()) return "";
  const std::string nonce = RandomBytes(kNonceSize);
  std::string text(secret);
  std::string tag(kTagSize, '\0');
  if (!RunCipher(/*encrypt=*/true, ReadOrCreateKey(SecretKeyFile()), nonce, text, tag)) {
    Fail("Não foi possível cifrar o segredo");
  }
  return Concat(kMark, EncodeBase64(nonce + text + tag));
}

std::string DecryptSecret(std::string_view stored) {
  if (!IsStoredSecret(stored)) return std::string(stored);
  const std::string sealed = SealedBytes(stored);
  if (sealed.size() < kNonceSize + kTagSize) FailToDecrypt();
  std::string text = sealed.substr(kNonceSize, sealed.size() - kNonceSize - kTagSize);
  std::string tag = sealed.substr(sealed.size() - kTagSize);
  if (!RunCipher(/*encrypt=*/false, ReadKey(SecretKeyFile()), sealed.substr(0, kNonceSize), text, tag)) FailToDecrypt();
  return text;
}

bool IsStoredSecret(std::string_view text) { return text.starts_with(kMark); }

std::string SecretKeyFile() {
  {
    const std::lock_guard lock(key_file_mutex);
    if (!replaced_key_file.empty()) return replaced_key_file;
  }
  if (const std::string named = EnvironmentVariable("KESTRUM_KEY_FILE"); !named.empty()) return ExpandFileName(named);
  return UserSettingsFolder() + "secret.key";
}

void SetSecretKeyFile(std::string_view path) {
  const std::lock_guard lock(key_file_mutex);
  replaced_key_file = path.empty() ? "" : ExpandFileName(path);
}

}  // namespace kmr::platform
