#include "tests/support/RulesDatabase.h"

#include "host/persistence/Installation.h"
#include "host/persistence/PersistencePlugin.h"
#include "tests/support/Firebird.h"

namespace kmr::test {

platform::DatabaseAddress InstallRulesDatabase(const HostFolder& host) {
  PrepareFirebird();
  host.Install("xsd");
  host.Install("Banco");
  platform::DatabaseAddress address{.database = host::kDefaultRulesDatabase};
  host::InstallRulesDatabase(address);
  return address;
}

}  // namespace kmr::test
