// kestrum-database: makes ready the rules and billing databases that the settings name. scripts/setup runs it.

#include <cstdio>

#include "host/Host.h"
#include "host/persistence/Installation.h"
#include "host/persistence/PersistencePlugin.h"
#include "service/billing/kmrBoletoDirect.h"

int main() {
  try {
    const kmr::host::TkmrHost host;
    kmr::host::InstallRulesDatabase(kmr::host::TkmrPersistencePlugin::Config().Address());
    kmr::host::InstallBillingDatabase(kmr::service::TBoletoDirect::EnderecoDoBanco());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kestrum-database: %s\n", error.what());
    return 2;
  }
}
