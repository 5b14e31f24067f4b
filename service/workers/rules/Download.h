#pragma once

#include "service/workers/kmrKestrumBaseWorker.h"

namespace kmr::service {

// Answers {"Script" : "<Base64 of UTF-16LE>"}: the script of all active rules with its includes written out, for a
// client that validates locally. When that script cannot be made, the answer is the failure.
class TkmrGerarScripts : public TkmrKestrumBaseWorker {
 protected:
  void ExecuteWorker(TqbProduct& record) override;

 private:
  static void Gerar(TqbProduct& record);
  static std::string ExpandirIncludes(std::string script, std::string_view pasta);
};

}  // namespace kmr::service
