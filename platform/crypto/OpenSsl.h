#pragma once

// Private to this folder: ownership and failures of OpenSSL's objects.

#include <memory>
#include <string_view>

namespace kmr::platform::openssl {

template <auto Free>
struct Deleter {
  template <class T>
  void operator()(T* object) const {
    Free(object);
  }
};

template <class T, auto Free>
using Owned = std::unique_ptr<T, Deleter<Free>>;

// Throws ECryptoError with `what` and OpenSSL's own reason, and forgets this thread's errors.
[[noreturn]] void Fail(std::string_view what);

inline const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }
inline unsigned char* WritableBytes(char* text) { return reinterpret_cast<unsigned char*>(text); }

}  // namespace kmr::platform::openssl
