#pragma once

#include <string>
#include <string_view>

#include "service/workers/kmrKestrumBaseWorker.h"

namespace kmr::service {

// Writes the rule's "pascalscript" from its "expressao", unless that is blank. An expression is
//
//     {"expressao":[{"funcao":"fu_NFe_total","operadorrelacional":">","valor":"100","operadorlogico":"undefined"}]}
//
// with one clause or more; "operadorlogico" joins a clause to the one before it, and is "undefined" on the first.
class TkmrTraduzirExpressaoEmPascalScriptWorker
    : public TkmrGuardedWorker<EkmrTraduzirExpressaoEmPascalScriptWorkerException> {
 public:
  // A value that names a user function is script code; any other becomes a string literal.
  static std::string TraduzirValor(std::string_view valor);

  // The block that fires the rule, with placeholders for its message, its explanation and its handle.
  static std::string MontarRegra(std::string_view condicao, bool com_explicacao);

 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

}  // namespace kmr::service
