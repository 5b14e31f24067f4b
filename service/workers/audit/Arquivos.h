#pragma once

// The life of an uploaded archive: stored, unpacked and, after its audit, deleted. See PastaDeUpload.h.

#include <string>
#include <vector>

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

// When the file "filename" exists, sets it and the folder "diretorio" aside (see TUploadAfastado), to be deleted once
// the audit has been billed and mailed. The sample folder is never touched.
class TkmrDeletarArquivoBinarioWorker : public TkmrGuardedWorker<EkmrDeletarArquivoBinarioWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

// An upload that its audit has set aside: the archive and its folder, each renamed where it lies to a name with a
// leading dot, which no request may give. Unless Remover is called, the object puts them back when it goes, so that an
// audit that fails in its last step keeps its upload for the next try.
class TUploadAfastado {
 public:
  // What the audit record's delete worker set aside; nothing, when it set nothing aside.
  explicit TUploadAfastado(const TqbProduct& auditoria);
  TUploadAfastado(const TUploadAfastado&) = delete;
  TUploadAfastado& operator=(const TUploadAfastado&) = delete;
  ~TUploadAfastado();

  // Sets the paths aside, in order, and notes them in the audit record. Throws EInOutError, having put back what it
  // moved, when one cannot be moved.
  static void Afastar(TqbProduct& auditoria, const std::vector<std::string>& caminhos);

  // Deletes what was set aside, for good. A folder left behind is only logged.
  void Remover();

 private:
  std::vector<std::string> caminhos_;
};

}  // namespace kmr::service
