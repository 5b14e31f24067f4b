#pragma once

// The two workers that prepare a request.

#include "service/workers/kmrKestrumBaseWorker.h"

namespace kmr::service {

// Puts a repository into the record's element "Repositorio", unless an outer request has done so.
class TkmrSetupKestrumWorkers : public TkmrKestrumBaseWorker {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

// The folder of a package of schemas under the folder of all, by a record's "VersaoManual" and "VersaoEsquema". Throws
// EkmrKestrumNFeConfigException when either holds a path.
std::string PastaDoPacoteDeEsquemas(std::string_view esquemas, std::string_view manual, std::string_view pacote);

// Copies the plug-in's settings into the record, over what the host put there, and checks that none is missing.
// "PathXsd" becomes PastaDoPacoteDeEsquemas.
class TkmrKestrumNFeLoadConfigWorker : public TkmrGuardedWorker<EkmrKestrumNFeConfigWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
  void TranslateFailure(const std::exception& failure) const override;
};

}  // namespace kmr::service
