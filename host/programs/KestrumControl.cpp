// kestrum-control: makes ready the control's local mode. scripts/setup runs it.

#include "host/ControlInstallation.h"
#include "host/commands/Terminal.h"

int main() {
  try {
    kmr::host::InstallControlSettings();
    kmr::host::InstallControlRules(kmr::host::TkmrHost());
    return 0;
  } catch (const std::exception& error) {
    kmr::host::PrintFailure(error.what());
    return 2;
  }
}
