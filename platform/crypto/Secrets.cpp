#include "platform/crypto/Secrets.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <mutex>
#include <system_error>

#include "platform/crypto/OpenSsl.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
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

using Cipher = Owned<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>;

std::mutex key_file_mutex;
std::string replaced_key_file;

// The library sets itself and a cipher up at their first use. Two threads that do that at once take turns at its locks
// and take longer than the two one after the other; so the one that comes second waits for the first.
void SetUpCipher() {
  static std::once_flag set_up;
  std::call_once(set_up, [] {
    const Cipher cipher(EVP_CIPHER_CTX_new());
    // What failed here fails again in the call that needs the cipher, which tells its own reason.
    if (!cipher || !EVP_CipherInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, /*enc=*/0))
      ERR_clear_error();
  });
}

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

// Turns `text` in place. Encrypting fills `tag`; decrypting checks it.
// With the process's default library context: a context of its own, fetching the cipher while another thread set up
// the default one to read a certificate, crashed the process now and then.
bool RunCipher(bool encrypt, std::string_view key, std::string_view nonce, std::string& text, std::string& tag) {
  SetUpCipher();
  const Cipher cipher(EVP_CIPHER_CTX_new());
  unsigned char* data = WritableBytes(text.data());
  int size = 0;
  return cipher && EVP_CipherInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), Bytes(nonce), encrypt) &&
         EVP_CipherUpdate(cipher.get(), data, &size, data, static_cast<int>(text.size())) &&
         (encrypt || EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data())) &&
         EVP_CipherFinal_ex(cipher.get(), data + size, &size) &&
         (!encrypt || EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()));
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

void PrepareSecretCipher() noexcept {
  try {
    SetUpCipher();
  } catch (const std::system_error&) {
    // The first encryption or decryption tries again.
  }
}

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
