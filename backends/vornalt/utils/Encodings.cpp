/*
 * Hashes, compresses and encrypts by handing the work to the platform library, mostly in one call.
 * Only DecompressBase64Gz makes decisions of its own: it turns two kinds of failure into an empty
 * result and makes the unpacked text UTF-8 before saving or returning it.
 */
#include "backends/vornalt/kmrVornaltUtils.h"
#include "platform/archive/Compression.h"
#include "platform/crypto/Hash.h"
#include "platform/crypto/Secrets.h"
#include "platform/runtime/Encoding.h"

namespace kmr::vornalt {

using namespace platform;

std::string TkmrVornaltUtils::EncodeBase64(std::string_view bytes) { return platform::EncodeBase64(bytes); }

std::string TkmrVornaltUtils::HashSha1Base64(std::string_view text) { return EncodeBase64(Sha1(text)); }

std::string TkmrVornaltUtils::GZipString(std::string_view text) { return Gzip(text); }

std::string TkmrVornaltUtils::CompressBase64Gz(std::string_view text) { return EncodeBase64(Gzip(text)); }

std::string TkmrVornaltUtils::DecompressBase64Gz(std::string_view source, bool use_base64, std::string_view save_as) {
  std::string text;
  try {
    text = use_base64 ? Gunzip(DecodeBase64(source)) : Gunzip(source);
  } catch (const EConvertError&) {
    return "";
  } catch (const EArchiveError&) {
    return "";
  }
  // Comes before the save, so that the file and the result hold the same UTF-8 text. An exception
  // from SaveToFile reaches the caller, because the call lies outside the try block.
  if (!IsValidUtf8(text)) text = DecodeText(text);
  if (!save_as.empty()) SaveToFile(text, save_as);
  return text;
}

std::string TkmrVornaltUtils::Encrypt(std::string_view text) { return EncryptSecret(text); }

std::string TkmrVornaltUtils::Decrypt(std::string_view text) { return DecryptSecret(text); }

}  // namespace kmr::vornalt
