#pragma once

// Selling an audit: its summary goes out by e-mail with a link, which leads to the boleto of the complete report.

#include <functional>
#include <string>
#include <string_view>

#include "service/workers/kmrKestrumBaseWorker.h"

namespace kmr::service {

// Stores the complete report as a billing record, then e-mails the summary page to "email" and answers the summary.
// Only then is the upload that the audit set aside deleted; any failure puts it back, and a failure to send takes the
// billing record back too. An "email" that names no well-formed address fails before anything is billed.
class TkmrEnviarAuditoriaViaEmail : public TkmrGuardedWorker<EkmrEnviarAuditoriaViaEmailWorkerException> {
 public:
  // Gives the record's handle, which `antes` receives before the record is written. Throws
  // EkmrKestrumNFeAuditoriaGetHandleBoletoException.
  static int GravarRelatorioCobranca(std::string_view id_licenca, std::string_view arquivo_html,
                                     std::string_view colecao, std::string_view resumo,
                                     const std::function<void(int)>& antes = {});

  // Takes back the billing record of a report that was not mailed. Logs, rather than throws, what keeps it from doing
  // so.
  static void DesfazerCobranca(int handle);

 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

// Answers the boleto page of the billing record "handleUsuario", or nothing when there is none. It sends no e-mail.
class TkmrEnviarBoletoViaEmailWorker : public TkmrKestrumBaseWorker {
 protected:
  void CheckParams(TqbProduct& record) override;
  void ExecuteWorker(TqbProduct& record) override;
  void TranslateFailure(const std::exception& failure) const override;
};

}  // namespace kmr::service
