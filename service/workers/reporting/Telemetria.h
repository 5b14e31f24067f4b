#pragma once

#include <string>
#include <string_view>

#include "service/workers/kmrKestrumBaseWorker.h"

namespace kmr::service {

// Posts the kinds of message that a validation gave to a statistics service, when that is switched on. Only a missing
// address fails the request; any other failure is logged.
class TkmrArmazenarDadosTelemetriaWorker : public TkmrKestrumBaseWorker {
 public:
  struct TSubCategoria {
    std::string categoria;
    std::string valor;  // the message's label, such as "Rejeição[12]", and never its text
  };

  // An entry for each message line of a batch's result, then one for the validation and one for the user.
  static std::string GerarJsonTelemetria(std::string_view resultado, std::string_view tag_mensagem,
                                         std::string_view login);

  // A line of no known kind counts as a schema failure.
  static TSubCategoria GetSubCategoria(std::string_view linha);

  // The tags of the rule that gave the line, as a JSON array; empty when it has none.
  static std::string GetTags(std::string_view linha, std::string_view tag_mensagem);

 protected:
  void ExecuteWorker(TqbProduct& record) override;

 private:
  static void ConfigurarTelemetria(TqbProduct& record);
};

}  // namespace kmr::service
