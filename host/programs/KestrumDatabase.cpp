// kestrum-database: makes ready the rules and billing databases that the settings name. scripts/setup runs it.

#include "host/Host.h"
#include "host/persistence/Installation.h"
#include "host/persistence/PersistencePlugin.h"
#include "platform/runtime/Console.h"
#include "platform/sql/Database.h"
#include "service/billing/kmrBoletoDirect.h"

int main() {
  const int code = kmr::platform::RunMain("kestrum-database", [] {
    const kmr::host::TkmrHost host;
    kmr::host::InstallRulesDatabase(kmr::host::TkmrPersistencePlugin::Config().Address());
    kmr::host::InstallBillingDatabase(kmr::service::TBoletoDirect::EnderecoDoBanco());
    return 0;
  });
  kmr::platform::ShutDownDatabaseEngine();
  return code;
}
