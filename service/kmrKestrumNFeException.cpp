#include "service/kmrKestrumNFeException.h"

#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"
#include "service/utils/kmrKestrumNFeUtils.h"

namespace kmr::service {

using namespace platform;

namespace {

// Runs before the base class writes its line, so the service log comes first.
std::string LogAndNameFile(const ExceptionMessage& message) {
  TkmrKestrumNFeUtils::Log("EXCEPTION: " + message.text, kLogExceptions);
  return HostFolder() + "KestrumNFe_exception.log";
}

}  // namespace

void LogCause(const std::exception& cause) {
  TkmrKestrumNFeUtils::Log(Concat("EXCEPTION: ", UserMessage(cause)), kLogExceptions);
}

EkmrKestrumNFeException::EkmrKestrumNFeException(ExceptionClass thrown, const ExceptionMessage& message)
    : EkmrException(thrown, message, LogAndNameFile(message)) {}

}  // namespace kmr::service
