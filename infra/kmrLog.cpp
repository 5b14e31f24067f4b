#include "infra/kmrLog.h"

#include <array>

#include "infra/kmrEventManager.h"
#include "infra/kmrUtils.h"
#include "platform/runtime/IniFile.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/System.h"
#include "platform/runtime/Text.h"

namespace kmr {

using namespace platform;

namespace {

// The levels that are written.
constexpr std::array<std::string_view, 3> kLevelNames = {"NOLOG", "WARN", "INFO"};

}  // namespace

TkmrLog::TkmrLog()
    : delimiter_(IniFile::Load(GetWorkingDirectory() + "brisvale.ini")->ReadString("Brisvale", "LogDelimiter", "¬")) {}

std::string TkmrLog::GetLogFileName() const { return LogFilePath.empty() ? HostFolder() + "kmrLog.log" : LogFilePath; }

bool TkmrLog::Admit(int level, std::string& file_path) const {
  if (file_path.empty()) file_path = GetLogFileName();
  return std::cmp_less(level, kLevelNames.size());
}

void TkmrLog::Log(std::string_view message, std::string_view context, int level, std::string& file_path) const {
  if (!Admit(level, file_path)) return;
  const TDateTime now = Now();
  AppendToLog(Format("%s,%s,%d,%s,%s,%s", DateToStr(now), FormatDateTime("hh:nn:ss:zzz", now), CurrentThreadId(),
                     context, level < 0 ? "" : kLevelNames[level], message),
              file_path);
}

void TkmrLog::LogFmt(std::string_view pattern, std::initializer_list<FormatArg> args, std::string_view context,
                     int level, std::string& file_path) const {
  Log(FormatList(pattern, {args.begin(), args.size()}), context, level, file_path);
}

void TkmrLog::Log(int level, std::string_view message, std::string_view debug_message, std::string_view grupo,
                  std::string_view cnpj, std::string& file_path) const {
  if (!Admit(level, file_path)) return;
  const std::string one_line = ReplaceEach(message, {{kCrLf, " "}, {"\r", " "}, {"\n", " "}});
  const std::string fields[] = {
      std::to_string(DateTimeToUnixSeconds(Now())),
      std::to_string(CurrentThreadId()),
      std::to_string(level),
      ReplaceAll(one_line, delimiter_, " "),
      std::string(debug_message),
      std::string(grupo),
      std::string(cnpj),
  };
  AppendToLog(Join(fields, delimiter_), file_path);
}

void TkmrLog::AppendToLog(std::string_view line, std::string_view file_path) const {
  try {
    if (HasPathSeparator(file_path)) ForceDirectories(ExtractFilePath(file_path));
    AppendLineToFile(line, file_path);
  } catch (const EkmrLogException& error) {
    throw kmrLog::EkmrLogException(error.Message());
  } catch (const EInOutError&) {
    throw kmrLog::EkmrLogException(Fmt("Não foi possível gravar o log no arquivo %s.", file_path));
  }
  EventManager().Notify("LOG", "TkmrLog", "AppendToLog", line, file_path);
  if (OnLog) OnLog(line);
}

}  // namespace kmr
