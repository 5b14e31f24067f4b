#include "host/LogPlugin.h"

#include "platform/runtime/Files.h"
#include "platform/runtime/IniFile.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/System.h"

namespace kmr::host {

using namespace platform;

void TkmrLogPlugin::Start() {
  Level = IniFile::Load(HostFolder() + "Plugins/log/config.ini")->ReadInteger("Log", "Nivel", Level);
}

void TkmrLogPlugin::Log(std::string_view message, int, int level, std::string_view file_name) {
  if (OnMessage) OnMessage(message, level);
  if (level > Level) return;
  ForceDirectories(ExtractFilePath(file_name));
  // Messages quote the documents, which must not be able to forge a line.
  AppendLogEntry(file_name,
                 Format("[%s] %d %d %s\n", FormatDateTime("dd/mm/yyyy hh:nn:ss:zzz", Now()), CurrentThreadId(), level,
                        ReplaceEach(message, {{kCrLf, " "}, {"\r", " "}, {"\n", " "}})));
}

}  // namespace kmr::host
