/*
 * Turns exceptions into result codes and keeps the last failure's message per thread, until a
 * SafeCall succeeds or the message is taken.
 */
#include "platform/com/Errors.h"

#include <memory>

#include "platform/com/Value.h"

namespace kmr::platform::com {
namespace {

thread_local std::unique_ptr<char16_t, decltype(&SysFreeString)> error_description(nullptr, SysFreeString);

HRESULT Failed(HRESULT code, const char* message) noexcept {
  try {
    error_description.reset(NewBstr(message));
  } catch (const std::bad_alloc&) {
    // Without memory for the new message, the old one must go too, or it would be read as this
    // failure's.
    error_description.reset();
  }
  return code;
}

}  // namespace

HRESULT SafeCall(const std::function<void()>& action) noexcept {
  try {
    action();
    error_description.reset();
    return S_OK;
  } catch (const EComError& error) {
    return Failed(error.Code, error.what());
  } catch (const std::exception& error) {
    return Failed(E_UNEXPECTED, UserMessage(error));
  } catch (...) {
    return Failed(E_UNEXPECTED, "Falha desconhecida.");
  }
}

}  // namespace kmr::platform::com

// Ownership passes to the caller, so a second call gives null.
BSTR TakeErrorDescription() { return kmr::platform::com::error_description.release(); }
