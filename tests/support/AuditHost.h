#pragma once

#include <string>
#include <string_view>

#include "platform/sql/Database.h"
#include "tests/support/ServiceHost.h"

namespace kmr::test {

// A started host that also has what audits need: the page template, the icons and the billing database. Its upload
// folder lies under one with a dot in its name, "app.v2", and its mail goes to outbox/.
class AuditHost : public ServiceHost {
 public:
  AuditHost();

  // Writes a file under the upload folder and gives its path.
  std::string Upload(std::string_view name, std::string_view bytes) const;
  std::string UploadPath(std::string_view name = {}) const;

  // The answers of the three requests.
  std::string Unpack(std::string_view path) const;
  std::string Audit(std::string_view path, std::string_view email = "fiscal@example.com") const;
  std::string Boleto(std::string_view handle, std::string_view payer = "Fulano") const;

  mutable platform::Database billing;
};

}  // namespace kmr::test
