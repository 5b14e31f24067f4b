#pragma once

#include <string>
#include <string_view>

namespace kmr {

// The scrambler of the control's password. It is a fixed substitution with a marker in the middle, not a cipher:
// anyone can reverse it. Each operation leaves alone an empty text, and one that it does not apply to.
class TkmrCriptografia {
 public:
  static std::string Encrypt(std::string_view value);
  static std::string Decrypt(std::string_view value);
};

}  // namespace kmr
