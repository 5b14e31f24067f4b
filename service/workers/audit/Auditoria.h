#pragma once

#include <string>
#include <string_view>

#include "service/workers/kmrKestrumBaseWorker.h"

namespace kmr::service {

// Ends each file's batch result (see ResultadoDoLote.h) in the collection of an audit's answers.
inline constexpr std::string_view kMarcadorAuditoria = "#;kmr%Auditoria;#";

// Validates, with the rules of the audit login, every XML, TX2 and REC file in and below the folder into which
// "filename" was unpacked, or without one, the sample folder; a folder that does not exist fails. Adds the elements
// "diretorio", "ResultadoAuditoria" (the collection) and "ResultadoAuditoriaCompleta". It claims the upload first (see
// TReservaDoUpload). A file that cannot be read as a document is only logged, unless no file is one. Any other failure
// to validate a file, such as a rule that cannot run, or a rules database that does not answer, fails the audit with
// its cause: it was not the file's fault. A folder without such files is no failure.
class TkmrAuditarArquivosWorker : public TkmrGuardedWorker<EkmrAuditarArquivosWorkerException> {
 public:
  // The answer for the document that `requisicao` holds. Throws EkmrKestrumNFeAuditoriaValidarXMLException.
  static std::string ValidarArquivo(TqbProduct& requisicao);

 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

}  // namespace kmr::service
