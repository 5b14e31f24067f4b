#pragma once

// The boundary at which exceptions become results.

#include <functional>
#include <string_view>

#include "platform/com/Abi.h"
#include "platform/runtime/Exception.h"

namespace kmr::platform::com {

// A failure with a result code of its own.
class EComError : public Exception {
 public:
  EComError(HRESULT code, const ExceptionMessage& message)
      : Exception(ExceptionClass{"EComError"}, message), Code(code) {}

  HRESULT Code;
};

// S_OK when `action` returns. When it throws: its code or E_UNEXPECTED, and TakeErrorDescription has the message.
HRESULT SafeCall(const std::function<void()>& action) noexcept;

}  // namespace kmr::platform::com
