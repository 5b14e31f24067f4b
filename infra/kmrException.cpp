#include "infra/kmrException.h"

#include "platform/runtime/DateTime.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/System.h"

namespace kmr {

using namespace platform;

EkmrBaseException::EkmrBaseException(ExceptionClass thrown, const ExceptionMessage& message, std::string_view log_file)
    : Exception(thrown, message), LogFile(log_file) {
  if (LogFile.empty()) return;
  const std::string line = Format(message.formatted ? "[%s] %s - %s : %s" : "[%s] %s -  %s : %s",
                                  FormatDateTime("dd/mm/yyyy hh:nn:ss:zzz", Now()), std::to_string(CurrentThreadId()),
                                  ClassName(), Message());
  AppendToExceptionLog(line, LogFile);
}

void AppendToExceptionLog(std::string_view line, std::string_view file_name) {
  try {
    AppendLogEntry(file_name, Utf8ToAnsi(line) + "\r\n");
  } catch (const EInOutError&) {
    throw EkmrLogException(Fmt("Não foi possível gravar o log no arquivo %s.", file_name));
  }
}

}  // namespace kmr
