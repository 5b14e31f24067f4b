#pragma once

// The two workers that prepare a request.

#include "service/workers/kmrKestrumBaseWorker.h"

namespace kmr::service {

// Puts a repository into the record's element "Repositorio", unless an outer request has done so.
class TkmrSetupKestrumWorkers : public TkmrKestrumBaseWorker {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

// Copies the plug-in's settings into the record, over what the host put there, and checks that none is missing.
// "PathXsd" becomes the folder of the record's schema package.
class TkmrKestrumNFeLoadConfigWorker : public TkmrGuardedWorker<EkmrKestrumNFeConfigWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
  void TranslateFailure(const std::exception& failure) const override;
};

}  // namespace kmr::service
