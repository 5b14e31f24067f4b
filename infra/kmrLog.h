#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "infra/kmrException.h"

namespace kmr {

namespace kmrLog {
KMR_EXCEPTION(EkmrLogException, EkmrBaseException);
}

// A text log. Levels are 0 NOLOG, 1 WARN, 2 INFO, 3 DEBUG and 4 EXTERNAL; those above 2 are dropped. An empty
// `file_path` receives the default file's name. A line that cannot be written throws kmrLog::EkmrLogException.
class TkmrLog {
 public:
  // Reads the record delimiter from "brisvale.ini".
  TkmrLog();

  std::string LogFilePath;                           // the default file; "kmrLog.log" beside the host when empty
  std::function<void(std::string_view line)> OnLog;  // called after the event manager, for each line written

  std::string GetLogFileName() const;

  // Writes "date,time,thread,context,level,message".
  void Log(std::string_view message, std::string_view context, int level, std::string& file_path) const;
  void LogFmt(std::string_view pattern, std::initializer_list<platform::FormatArg> args, std::string_view context,
              int level, std::string& file_path) const;

  // Writes a delimited record: Unix time, thread, level, the message on one line, and the other three as they are.
  void Log(int level, std::string_view message, std::string_view debug_message, std::string_view grupo,
           std::string_view cnpj, std::string& file_path) const;

 private:
  bool Admit(int level, std::string& file_path) const;
  void AppendToLog(std::string_view line, std::string_view file_path) const;

  std::string delimiter_;
};

}  // namespace kmr
