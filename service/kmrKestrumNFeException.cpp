#include "service/kmrKestrumNFeException.h"

#include <exception>

#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"
#include "service/utils/kmrKestrumNFeUtils.h"

namespace kmr::service {

using namespace platform;

namespace {

// Whether the failure under way is a service failure of these words, which a step renames after itself: the service
// log has its line already, while the exception log names each class.
bool RenamesTheFailureUnderWay(const ExceptionMessage& message) {
  const std::exception_ptr handled = std::current_exception();
  if (!handled) return false;
  try {
    std::rethrow_exception(handled);
  } catch (const EkmrKestrumNFeException& failure) {
    return failure.Message() == message.text;
  } catch (...) {
    return false;
  }
}

// Runs before the base class writes its line, so the service log comes first.
std::string LogAndNameFile(const ExceptionMessage& message) {
  if (!RenamesTheFailureUnderWay(message)) TkmrKestrumNFeUtils::Log("EXCEPTION: " + message.text, kLogExceptions);
  return HostFolder() + "KestrumNFe_exception.log";
}

}  // namespace

void LogCause(const std::exception& cause) {
  TkmrKestrumNFeUtils::Log(Concat("EXCEPTION: ", UserMessage(cause)), kLogExceptions);
}

EkmrKestrumNFeException::EkmrKestrumNFeException(ExceptionClass thrown, const ExceptionMessage& message)
    : EkmrException(thrown, message, LogAndNameFile(message)) {}

}  // namespace kmr::service
