#pragma once

#include "platform/sql/Database.h"
#include "tests/support/Folders.h"

namespace kmr::test {

// Lays out xsd/ and Banco/ with the rules database of the folder's own server, as set-up does: the user "demo" with
// product 1 and the example rules 1 to 3. It has a version row for each package that is already under the folder's
// Esquemas/.
platform::DatabaseAddress InstallRulesDatabase(const HostFolder& host);

}  // namespace kmr::test
