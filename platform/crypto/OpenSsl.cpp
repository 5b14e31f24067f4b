/*
 * Turns this thread's latest OpenSSL error into an exception.
 */
#include "platform/crypto/OpenSsl.h"

#include <openssl/err.h>

#include "platform/crypto/CryptoError.h"

namespace kmr::platform::openssl {

void Fail(std::string_view what) {
  const char* reason = ERR_reason_error_string(ERR_peek_last_error());
  // The reason is OpenSSL's static text, so it outlives the cleared queue.
  ERR_clear_error();
  throw ECryptoError(reason ? Format("%s (%s)", what, reason) : std::string(what));
}

}  // namespace kmr::platform::openssl
