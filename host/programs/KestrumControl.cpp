// kestrum-control: makes ready the control's local mode. scripts/setup runs it.

#include "host/ControlInstallation.h"
#include "host/commands/Terminal.h"
#include "platform/sql/Database.h"

int main() {
  int code = 0;
  try {
    kmr::host::InstallControlSettings();
    kmr::host::InstallControlRules(kmr::host::TkmrHost());
  } catch (const std::exception& error) {
    kmr::host::PrintFailure(error.what());
    code = 2;
  }
  kmr::platform::ShutDownDatabaseEngine();
  return code;
}
