#pragma once

#include "platform/sql/Database.h"

namespace kmr::host {

// Makes the rules database ready, from the files of Banco/ under the host program's folder. It may be run again, and
// then changes no row:
// - a database that is missing or empty gets its tables, the user "demo", the example rules and the rule functions;
// - the version table gets a row for each package that has none, and a row that an earlier set-up wrote gets the
//   package's period of today; a row that someone edited is kept.
void InstallRulesDatabase(const platform::DatabaseAddress& address);

// Likewise the billing database, which starts with no rows.
void InstallBillingDatabase(const platform::DatabaseAddress& address);

}  // namespace kmr::host
