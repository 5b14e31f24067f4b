#pragma once

#include "platform/sql/Database.h"

namespace kmr::host {

// Makes the rules database ready, from the files of Banco/ under the host program's folder. It may be run again, and
// then changes no row:
// - a database that is missing or empty gets its tables, the user "demo", the example rules and the rule functions;
// - a manual version with schemas under Esquemas/ and no row in the version table gets one, for its newest package.
void InstallRulesDatabase(const platform::DatabaseAddress& address);

// Likewise the billing database, which starts with no rows.
void InstallBillingDatabase(const platform::DatabaseAddress& address);

}  // namespace kmr::host
