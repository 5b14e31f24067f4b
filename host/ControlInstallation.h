#pragma once

#include "host/Host.h"

namespace kmr::host {

// Both make the control's local mode ready in the host program's folder. They may be run again, and then leave alone
// whatever someone has set or edited.

// The missing keys of the control's sections of NfeConfig.ini, and the local certificate with a new password.
void InstallControlSettings();

// From the rules database: "vigencia.csv", which follows the version table until it is edited, and a first
// "regras.txt".
void InstallControlRules(const TkmrHost& host);

}  // namespace kmr::host
