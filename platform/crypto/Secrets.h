#pragma once

// Passwords and tokens as settings files hold them: encrypted with AES-256-GCM under a key file that only the user can
// read, and marked, so that a value typed in the clear is told apart. Safe for any thread.

#include <string>
#include <string_view>

#include "platform/crypto/CryptoError.h"

namespace kmr::platform {

// One line of ASCII that differs on every call; an empty secret stays empty. The first call creates the key file.
std::string EncryptSecret(std::string_view secret);

// A text without the mark is returned as it is. Throws ECryptoError when a marked one is damaged, or was made under
// another key.
std::string DecryptSecret(std::string_view stored);

bool IsStoredSecret(std::string_view text);

// KESTRUM_KEY_FILE when that is set, else kestrum/secret.key in the user's configuration folder (~/.config).
std::string SecretKeyFile();

// Replaces that file for the whole process; an empty text restores it.
void SetSecretKeyFile(std::string_view path);

}  // namespace kmr::platform
