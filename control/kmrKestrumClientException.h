#pragma once

#include "infra/kmrException.h"
#include "platform/runtime/Paths.h"

namespace kmr::control {

// It and its children log to "KestrumClient_exception.log" in the host program's folder as they are constructed.
class EkmrKestrumClientException : public EkmrException {
 public:
  explicit EkmrKestrumClientException(const platform::ExceptionMessage& message)
      : EkmrKestrumClientException(platform::ExceptionClass{"EkmrKestrumClientException"}, message) {}

 protected:
  EkmrKestrumClientException(platform::ExceptionClass thrown, const platform::ExceptionMessage& message)
      : EkmrException(thrown, message, platform::HostFolder() + "KestrumClient_exception.log") {}
};

KMR_EXCEPTION(EkmrKestrumClientConfigException, EkmrKestrumClientException);
KMR_EXCEPTION(EkmrKestrumClientValidarException, EkmrKestrumClientException);
KMR_EXCEPTION(EkmrKestrumClientXMLVazioException, EkmrKestrumClientException);

// These two log nothing.
KMR_EXCEPTION(EkmrKestrumClientTransformarEmHTMLException, EkmrException);
KMR_EXCEPTION(EkmrKestrumClientLocalScriptInvalidoException, EkmrException);

}  // namespace kmr::control
