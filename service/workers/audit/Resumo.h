#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/runtime/Regex.h"
#include "service/workers/kmrKestrumBaseWorker.h"

namespace kmr::service {

// Gives a number below `limite`, which is never zero.
using TSorteio = std::function<std::size_t(std::size_t limite)>;
std::size_t SortearAoAcaso(std::size_t limite);

// Moves the collection of answers to "ResultadoAuditoriaCompleta" and leaves their summary in "ResultadoAuditoria":
//
//     {"auditoria":[ <counts> , <sample of alerts>, <sample of rejections>]}
//
// The sampled messages keep their raw line breaks, so only a lenient JSON reader takes it.
class TkmrMontarResultadoAuditoriaWorker : public TkmrGuardedWorker<EkmrMontarResultadoAuditoriaWorkerException> {
 public:
  // The counts. "falhaesquema" is the number of lines that are of no other kind, and may be negative.
  static std::string GetQuantidadeValidacao(std::string_view texto);

  // Up to `maximo` matches, drawn at random when there are more, leaving out any that is part of one already taken.
  static std::string GetAlertasRandom(std::string_view categoria, std::string_view texto,
                                      const platform::Regex& expressao, int maximo,
                                      const TSorteio& sortear = SortearAoAcaso);

 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

}  // namespace kmr::service
