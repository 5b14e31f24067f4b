#pragma once

// The workers on a user's groups of rules. For all but the listing, "Login" is the user's handle by now.

#include "platform/runtime/Files.h"
#include "service/workers/kmrKestrumBaseWorker.h"

namespace kmr::service {

class TkmrBaseCrudGrupoBDWorker : public TkmrKestrumBaseWorker {
 protected:
  // Requires "Login" and "NomeGrupo".
  void CheckParams(TqbProduct& record) override;

  // No other group of the user has that name, in any case. It gives what keeps another request from saving a group
  // until the caller has saved its own.
  [[nodiscard]] platform::FileLock CheckDuplicidadeNome(const TqbProduct& record) const;

  // "HandleGrupo" is a group of the user.
  void CheckExisteGrupo(const TqbProduct& record) const;

  // Stores the request's group under that handle, or as a new one, and gives its handle.
  std::string SalvarGrupo(const TqbProduct& record, std::string_view handle) const;
};

// Answers the new group's handle.
class TkmrSalvarGrupoBDWorker : public TkmrGuardedWorker<EkmrSalvarGrupoBDWorkerException, TkmrBaseCrudGrupoBDWorker> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

class TkmrEditarGrupoBDWorker : public TkmrGuardedWorker<EkmrEditarGrupoBDWorkerException, TkmrBaseCrudGrupoBDWorker> {
 protected:
  void CheckParams(TqbProduct& record) override;
  void ExecuteWorker(TqbProduct& record) override;
};

class TkmrDeletarGrupoBDWorker
    : public TkmrGuardedWorker<EkmrDeletarGrupoBDWorkerException, TkmrBaseCrudGrupoBDWorker> {
 protected:
  void CheckParams(TqbProduct& record) override;
  void ExecuteWorker(TqbProduct& record) override;
};

// Answers {"Grupos":[...]}, narrowed by "Filtro". Finding none is a failure.
class TkmrListarGruposWorker : public TkmrGuardedWorker<EkmrListarGruposWorkerException> {
 protected:
  void CheckParams(TqbProduct& record) override;
  void ExecuteWorker(TqbProduct& record) override;
};

}  // namespace kmr::service
