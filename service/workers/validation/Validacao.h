#pragma once

#include "service/workers/kmrKestrumBaseWorker.h"

namespace kmr::service {

// Runs the engine over "XML", with the script "ScriptFileName" or else the fixed rules, and leaves its answer in
// "Resultado". The record needs "versao". A filled "Identificador" turns the signature check off. The tree of "XML",
// when the record holds one, is taken out of it and handed to the engine, which frees it as it judges the notes.
class TkmrKestrumNFeWorker : public TkmrKestrumBaseWorker {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
  void TranslateFailure(const std::exception& failure) const override;
};

// Validates all notes of "xml" in one nested run of the worker above. "Resultado" gets the text of ResultadoDoLote.h,
// and "Handles" the rules that fired; "versao", "qtdeNotas" and "TempoExecucao" are added.
class TkmrKestrumNFeLoteWorker : public TkmrGuardedWorker<EkmrAuditarArquivosWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;

 private:
  static void RotularResposta(TqbProduct& record, const std::vector<std::string>& ids);
};

}  // namespace kmr::service
