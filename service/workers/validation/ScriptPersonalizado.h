#pragma once

// The workers that turn the stored rules into one script. With the element "DownloadScript" true, the script has
// every active rule and becomes the answer; otherwise it becomes a file, and keeps to the rules in force at
// "DataEmissao" when all notes are of that day.

#include <memory>
#include <string>

#include "backends/engine/Kestrum.h"
#include "service/workers/kmrKestrumBaseWorker.h"

namespace kmr::service {

// Writes each rule into "PascalScriptPersonalizado", guarded by its period and its manual versions.
class TkmrPesquisarRegrasProdutoWorker : public TkmrGuardedWorker<EkmrPesquisarRegrasProdutoWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;

 private:
  std::unique_ptr<TqbProductList> CarregarRegras(const TqbProduct& record) const;
};

// Writes the declarations of the users' functions into "FuncoesUsuario".
class TkmrListarFuncoesUsuarioWorker : public TkmrGuardedWorker<EkmrListarFuncoesUsuarioWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

// Fills the template with both. The engine finds the script as the file named in "ScriptFileName", which is held in
// memory and outlives no request, also when a failure skips the worker below.
class TkmrMontarScriptPersonalizadoWorker : public TkmrKestrumBaseWorker {
 protected:
  void ExecuteWorker(TqbProduct& record) override;

 private:
  std::unique_ptr<engine::HeldScript> script_;
};

// Deletes the file "ScriptFileName" and its ".bin" companion, unless the script is only held in memory.
class TkmrDeletarScriptPersonalizadoWorker : public TkmrGuardedWorker<EkmrDeletarScriptPersonalizadoWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

}  // namespace kmr::service
