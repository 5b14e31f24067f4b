#pragma once

#include <string>
#include <string_view>

namespace kmr::nfe {

// Counts actions in a file for each week, and posts the finished weeks to a telemetry service. Nothing in the library
// calls it. One caller at a time.
class TkmrTelemetria {
 public:
  // Counts one `acao` in that folder; without a folder it does nothing. The first event of a week first posts each
  // older counter file, under this call's `documento`, `versao` and `cnpj_em`, and then deletes it. Any failure is
  // thrown, and leaves what was not posted.
  void Evento(std::string_view diretorio, std::string_view cnpj_em, std::string_view documento, std::string_view acao,
              std::string_view versao) const;

  // The service. While it is empty, nothing is posted or deleted.
  std::string Endereco;
};

// The one of the process.
TkmrTelemetria& GetTelemetria();

}  // namespace kmr::nfe
