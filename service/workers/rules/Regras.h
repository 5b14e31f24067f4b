#pragma once

// The workers that add, list and delete a user's rules.

#include "service/workers/kmrKestrumBaseWorker.h"

namespace kmr::service {

// Refuses a rule with a missing or bad field, and gives one without an end "01/01/3000".
class TkmrCheckParamsInsercaoRegraWorker : public TkmrGuardedWorker<EkmrCheckParamsInsercaoRegraWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

// Refuses a new rule with the name and period of another, whoever owns that.
class TkmrVerificarDuplicidadeRegraWorker : public TkmrGuardedWorker<EkmrVerificarDuplicidadeRegraWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

// Keeps the first of each of the ";"-separated "tags".
class TkmrVerificarDuplicidadeTagsWorker : public TkmrKestrumBaseWorker {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

// Stores a new rule, or replaces the user's rule "handleregra", together with its link to "CodProduto" when that is
// given, and answers its handle. "Login" is the user's handle by now. Before it is stored, the rule alone, in the text
// that a validation runs, is compiled and run on the sample notes beside the scripts folder of the layouts that its
// period and manual versions meet, each issued within its period: one that fails is refused with the engine's cause
// and the rule's own line, and nothing is stored.
class TkmrSalvarRegraBDWorker : public TkmrGuardedWorker<EkmrSalvarRegraBDWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;

 private:
  void ExigirQueFuncione(const TqbProduct& record) const;
};

// Answers {"Regras":[...]}, narrowed by "Campos" and "Filtro". "Login" is the user's handle by now.
class TkmrListarRegrasWorker : public TkmrGuardedWorker<EkmrListarRegrasWorkerException> {
 protected:
  void CheckParams(TqbProduct& record) override;
  void ExecuteWorker(TqbProduct& record) override;
};

// Deletes the rule "handleregra" of the user whom "Login" names.
class TkmrDeletarRegraWorker : public TkmrGuardedWorker<EkmrDeletarRegraWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

}  // namespace kmr::service
