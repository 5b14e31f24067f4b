#pragma once

#include <string>
#include <string_view>

#include "host/Host.h"
#include "tests/support/Folders.h"

namespace kmr::test {

// A host folder laid out as set-up does: scripts, schemas, sample notes, templates, default settings, and the rules
// database with the user "demo", product 1 and the example rules 1 to 3. There is no signing certificate yet.
struct ServiceFolder : HostFolder {
  ServiceFolder();
};

// Such a folder with a started host, whose Request and Validate give the answered record.
class ServiceHost {
 public:
  // The "Resultado" of a request.
  std::string Answer(std::string_view key, const host::TFields& fields) const;

  // What a user reads of a validation with the stored rules.
  std::string Report(std::string_view document, bool json = false) const;

  // Writes one of the plug-in's settings.
  void Set(std::string_view key, std::string_view value) const;

  // Lets the service sign, with the test signer.
  void InstallSigningCertificate() const;

  ServiceFolder folder;
  host::TkmrHost host;
};

}  // namespace kmr::test
