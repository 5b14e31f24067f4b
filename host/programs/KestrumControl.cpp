// kestrum-control: makes ready the control's local mode. scripts/setup runs it.

#include "host/ControlInstallation.h"
#include "platform/runtime/Console.h"
#include "platform/sql/Database.h"

int main() {
  const int code = kmr::platform::RunMain("kestrum-control", [] {
    kmr::host::InstallControlSettings();
    kmr::host::InstallControlRules(kmr::host::TkmrHost());
    return 0;
  });
  kmr::platform::ShutDownDatabaseEngine();
  return code;
}
