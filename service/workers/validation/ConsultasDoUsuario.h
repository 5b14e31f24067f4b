#pragma once

// Small look-ups that several workflows share.

#include "service/workers/kmrKestrumBaseWorker.h"

namespace kmr::service {

// Replaces the user's name in "Login" by the user's handle.
class TkmrKestrumLoadHandleUsuarioWorker : public TkmrGuardedWorker<EkmrKestrumLoadHandleUsuarioWorkerException> {
 protected:
  void CheckParams(TqbProduct& record) override;
  void ExecuteWorker(TqbProduct& record) override;
};

// When "CodProduto" is filled, checks that it names a product of the user "Login".
class TkmrKestrumLoadProdutoWorker : public TkmrGuardedWorker<EkmrKestrumLoadProdutoWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

// Answers {"funcoes":[{"traducao":...,"chamada":...}]} with the functions whose description holds "NomeFuncao".
class TkmrCriarJSONFuncoesUsuarioWorker : public TkmrGuardedWorker<EkmrCriarJSONFuncoesUsuarioWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

}  // namespace kmr::service
