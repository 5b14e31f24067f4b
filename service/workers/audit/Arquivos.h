#pragma once

// The life of an uploaded archive: stored, unpacked and, after its audit, deleted. See PastaDeUpload.h.

#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/Files.h"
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

// When the file "filename" exists, sets it and the folder "diretorio" aside (see TReservaDoUpload), to be deleted once
// the audit has been billed and mailed. The sample folder is never touched.
class TkmrDeletarArquivoBinarioWorker : public TkmrGuardedWorker<EkmrDeletarArquivoBinarioWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

// An upload, claimed by the one request that unpacks or audits it, until that request's record goes. The claim is a
// locked file (see FileLock) of the folder Reservas/ under the host program's folder, which no upload reaches, named
// after the real path of the upload's folder, so that every spelling of the upload finds it. It holds across
// processes and ends with a process that dies. In it the request notes, before it does them, the unpacking, what it
// sets aside and the billing record that it draws, so that the next claim of an upload whose holder died can finish or
// undo its work: a half-unpacked folder is removed, what was set aside is put back, and a report billed but not mailed
// is taken back; once the mail has gone, what was set aside is deleted.
class TReservaDoUpload : public TObject {
 public:
  // The record's claim on the upload whose archive is `arquivo`, taken now when the record holds none. Nothing for a
  // name without a dot, which has no folder. Throws EkmrKestrumNFeUploadReservadoException when another request holds
  // the claim, when it cannot be taken, and when what it holds is not what this system wrote for this upload, which
  // is then left as it is, for someone to look at.
  static TReservaDoUpload* Reservar(TqbProduct& record, std::string_view arquivo);

  // The record's claim, if it holds one.
  static TReservaDoUpload* DoRegistro(const TqbProduct& record);

  TReservaDoUpload(std::string pasta, platform::FileLock trava);
  // Puts back what is still set aside, so that a failed audit keeps its upload for the next try.
  ~TReservaDoUpload() override;

  // Whether the claim found the folder half unpacked by a request that died, and removed it.
  bool DescompactacaoInterrompida() const { return descompactacao_interrompida_; }

  // Runs `descompactar`, which fills the upload's folder, noted as unfinished until it returns or throws.
  void Descompactar(const std::function<void()>& descompactar);

  // Sets the archive or the folder of this upload aside, in order: each is renamed where it lies to a name with a
  // leading dot, which no request may give. Throws EInOutError, having put back what it moved, when one cannot be
  // moved.
  void Afastar(const std::vector<std::string>& caminhos);

  // Before the billing record `handle` is written.
  void NotarCobranca(int handle);

  // Once the audit has been mailed: notes that, and deletes what was set aside, for good. What it cannot write or
  // delete is only logged, since the report has gone.
  void Concluir();

 private:
  struct TNotas {
    std::vector<std::string> afastados;
    int cobranca = 0;
    bool descompactando = false;
    bool enviado = false;
  };

  // Throws, naming the fault, unless every note is one that this system writes for this upload.
  TNotas Ler(std::string_view texto) const;
  bool EhDoUpload(std::string_view caminho) const;
  void Gravar() const;
  void GravarSePuder() const;
  void Devolver();
  void ApagarAfastados();
  // What a holder that died left undone.
  void Recuperar();

  std::string pasta_;  // real
  platform::FileLock trava_;
  TNotas notas_;
  bool descompactacao_interrompida_ = false;
};

}  // namespace kmr::service
