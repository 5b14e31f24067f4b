#pragma once

// The workers that turn the stored rules into one script. With the element "DownloadScript" true, the script has
// every active rule and becomes the answer; otherwise it becomes a file, and keeps to the rules in force at
// "DataEmissao" when all notes are of that day.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backends/engine/Kestrum.h"
#include "service/workers/kmrKestrumBaseWorker.h"

namespace kmr::service {

class TkmrKestrumNFeRepositorio;

// The pieces of the script, which the workers below keep in the record between them. `record` gives the script folder
// and the templates.

// Each row of the rule view, guarded by its period and its manual versions; those over items or references within
// their loops. Each rule's own text, its line breaks made CR LF, is marked as a rule of the engine, which a fault in it
// fails alone. Throws when a loop's file is missing or holds no place for the rules.
std::string BlocosDasRegras(const TqbProduct& record, const std::vector<const TqbProduct*>& regras);

// The declarations of the users' functions. Throws EkmrKestrumNFeListarFuncoesUsuarioBDException.
std::string DeclaracoesDasFuncoes(const TkmrKestrumNFeRepositorio& repositorio);

// The text that the engine runs of a script that the template gave.
std::string ScriptComoExecutado(std::string_view script);

// The template of a validation, or of a download, filled with both. Throws when it cannot be read or has no place for
// the rules.
std::string ScriptDasRegras(const TqbProduct& record, std::string_view funcoes, std::string_view blocos,
                            bool para_download);

// Writes each rule into "PascalScriptPersonalizado", guarded by its period and its manual versions.
class TkmrPesquisarRegrasProdutoWorker : public TkmrGuardedWorker<EkmrPesquisarRegrasProdutoWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;

 private:
  std::string FiltroDasRegras(const TqbProduct& record) const;
  std::unique_ptr<TqbProductList> CarregarRegras(const TqbProduct& record, const std::string& filtro) const;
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
