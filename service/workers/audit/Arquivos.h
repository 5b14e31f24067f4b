#pragma once

// The life of an uploaded archive: stored, unpacked and, after its audit, deleted. See PastaDeUpload.h.

#include "service/workers/kmrKestrumBaseWorker.h"

namespace kmr::service {

// Stores "arquivobinario", whose characters are ANSI bytes, under a fresh name with the extension of "filename", and
// leaves the full path in that element.
class TkmrSalvarArquivoBinarioWorker : public TkmrGuardedWorker<EkmrSalvarArquivoBinarioWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
  bool LogsStartAndEnd() const override { return false; }
};

// Unpacks "path" into a new element "diretorio", and answers with the archive's path, whose extension may have been
// corrected. A file that is neither RAR nor ZIP is left alone, and is no failure.
class TkmrDescompactarArquivoWorker : public TkmrGuardedWorker<EkmrDescompactarArquivoWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

// When the file "filename" exists, deletes it and the folder "diretorio". The sample folder is never deleted.
class TkmrDeletarArquivoBinarioWorker : public TkmrGuardedWorker<EkmrDeletarArquivoBinarioWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

}  // namespace kmr::service
