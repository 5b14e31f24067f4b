#pragma once

#include <string>
#include <string_view>

#include "service/workers/kmrKestrumBaseWorker.h"

namespace kmr::service {

// Ends each file's batch result (see ResultadoDoLote.h) in the collection of an audit's answers.
inline constexpr std::string_view kMarcadorAuditoria = "#;kmr%Auditoria;#";

// Validates, with the rules of the audit login, every XML, TX2 and REC file in and below the folder into which
// "filename" was unpacked, or without one, the sample folder; a folder that does not exist fails. Adds the elements
// "diretorio", "ResultadoAuditoria" (the collection) and "ResultadoAuditoriaCompleta". A file whose validation fails,
// rather than rejects it, is only logged, unless the rules database does not answer, or no file's validation succeeds:
// then the audit fails with the cause, as it judged nothing. A folder without such files is no failure.
class TkmrAuditarArquivosWorker : public TkmrGuardedWorker<EkmrAuditarArquivosWorkerException> {
 public:
  // The answer for the document that `requisicao` holds. Throws EkmrKestrumNFeAuditoriaValidarXMLException.
  static std::string ValidarArquivo(TqbProduct& requisicao);

 protected:
  void ExecuteWorker(TqbProduct& record) override;

 private:
  // Throws EkmrKestrumNFeAuditoriaValidarXMLException, with the cause, unless the rules database answers.
  void ExigirBancoDeRegras() const;
};

}  // namespace kmr::service
