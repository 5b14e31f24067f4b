#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/Exception.h"

namespace kmr {

// The root of the framework's and the services' exceptions. Given a log file, it appends one line to it while it is
// being constructed, and never again. When that append fails, EkmrLogException is thrown in its place.
class EkmrBaseException : public platform::Exception {
 public:
  explicit EkmrBaseException(const platform::ExceptionMessage& message, std::string_view log_file = {})
      : EkmrBaseException(platform::ExceptionClass{"EkmrBaseException"}, message, log_file) {}

  std::string LogFile;

 protected:
  EkmrBaseException(platform::ExceptionClass thrown, const platform::ExceptionMessage& message,
                    std::string_view log_file = {});
};

KMR_EXCEPTION(EkmrException, EkmrBaseException);
KMR_EXCEPTION(EkmrCheckParams, EkmrBaseException);
KMR_EXCEPTION(EkmrDirNotFoundException, EkmrBaseException);
KMR_EXCEPTION(EkmrLogException, EkmrBaseException);

// Appends the line and CR LF as ANSI, creating the file but no folder. Lines of several threads do not interleave, and
// the file stays open for the next line (AppendLogEntry).
// Throws EkmrLogException.
void AppendToExceptionLog(std::string_view line, std::string_view file_name);

}  // namespace kmr
