#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "backends/engine/Kestrum.h"
#include "tests/support/Folders.h"

namespace kmr::test {

// The folder of a schema package such as "pl_010c": the published one, or else the one that set-up installed, or else
// the newest 4.00 package that set-up installed. Throws when there is none.
std::string SchemaPackage(std::string_view package);

// Lays out Scripts/ and Esquemas/ as set-up does, with the packages pl_010c and pl_008i2.
void InstallEngineData(const HostFolder& host);

// An engine over such a host folder, set as the service sets it.
struct InstalledEngine {
  InstalledEngine();

  // The service's settings for a note of layout 4.00 or 3.10.
  std::string Settings(std::string_view layout = "4.00") const;

  // The answer of the fixed rules.
  std::string Validate(std::string_view input, std::string_view layout = "4.00") const;

  HostFolder host;
  std::unique_ptr<engine::IKestrum> engine;
};

}  // namespace kmr::test
