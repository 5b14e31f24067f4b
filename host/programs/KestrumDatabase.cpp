// kestrum-database: makes ready the rules database that the plug-in "Persistence" is set to. scripts/setup runs it.

#include <cstdio>

#include "host/persistence/Installation.h"
#include "host/persistence/PersistencePlugin.h"

int main() {
  try {
    kmr::host::InstallRulesDatabase(kmr::host::TkmrPersistencePlugin::Config().Address());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kestrum-database: %s\n", error.what());
    return 2;
  }
}
