// kestrum-database: makes ready the rules and billing databases that the settings name. scripts/setup runs it.

#include <cstdio>

#include "host/Host.h"
#include "host/persistence/Installation.h"
#include "host/persistence/PersistencePlugin.h"
#include "platform/sql/Database.h"
#include "service/billing/kmrBoletoDirect.h"

int main() {
  int code = 0;
  try {
    const kmr::host::TkmrHost host;
    kmr::host::InstallRulesDatabase(kmr::host::TkmrPersistencePlugin::Config().Address());
    kmr::host::InstallBillingDatabase(kmr::service::TBoletoDirect::EnderecoDoBanco());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kestrum-database: %s\n", error.what());
    code = 2;
  }
  kmr::platform::ShutDownDatabaseEngine();
  return code;
}
