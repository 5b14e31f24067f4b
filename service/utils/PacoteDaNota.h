#pragma once

// Which schema package judges a note. The version table has a row for each package, with the period in which it was
// the package in force; the rows of one manual version are the packages of one layout.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "infra/kmrBasicTypes.h"

namespace kmr::service {

struct TVigenciaDoPacote {
  std::string pacote;
  std::string manual;
  std::string inicio;  // both days as yyyy-mm-dd, and both inside the period
  std::string fim;
};

// The package that judged a note, and the one in force on its day, installed or not (empty when none is). They differ
// when the one in force is not installed.
struct TPacotesDaNota {
  std::string julgador;
  std::string em_vigor;

  bool operator==(const TPacotesDaNota&) const = default;
};

// What judges one note of a batch.
struct TPacoteDaNota {
  std::string id;      // the whole Id attribute
  std::string manual;  // of the package that judges it
  TPacotesDaNota pacotes;

  bool operator==(const TPacoteDaNota&) const = default;
};
using TPacotesPorNota = std::vector<TPacoteDaNota>;

// The packages of a batch: those of its first note, and each note's own, when they are listed.
struct TPacotesDoLote {
  TPacotesDaNota lote;
  TPacotesPorNota notas;  // in document order; none when the batch's judge all
};

// The element of a request record that holds them, as PacotesDoLoteEmTexto writes them.
inline constexpr std::string_view kPacotesDasNotas = "PacotesDasNotas";

// A note of a batch as its package is chosen: its Id, layout version and day of issue (yyyy-mm-dd at its start).
struct TNotaParaPacote {
  std::string id;
  std::string leiaute;
  std::string dia;
};

// A package of the tax authority with its period, all as yyyy-mm-dd.
struct TPeriodoDoPacote {
  std::string_view pacote, manual, inicio, fim;
};

// Every package with the period in which it was the one in force, as set-up writes them to the version table.
std::span<const TPeriodoDoPacote> PeriodosDosPacotes();

// The package that EscolherPacote would choose if the version table held just PeriodosDosPacotes: the one that the
// table chooses unless someone edited it. None for a layout that no manual carries.
std::optional<TVigenciaDoPacote> PacotePrevisto(std::string_view leiaute, std::string_view emissao,
                                                const std::function<bool(const TVigenciaDoPacote&)>& instalado);

// A row of the version table `TkmrVersao`.
TVigenciaDoPacote LerVigencia(const TqbProduct& linha);

// Whether `pasta_esquemas`, the root of the schema tree, holds <manual>/PLS/<pacote>/.
bool PacoteInstalado(std::string_view pasta_esquemas, const TVigenciaDoPacote& pacote);

// The manual versions whose packages carry that layout version ("2.00", say), oldest first; none for one unknown.
std::vector<std::string_view> ManuaisDoLeiaute(std::string_view leiaute);

// The package that judges a note of that layout version when `pacote` is the batch's: none for a layout that no manual
// carries, which no package has a schema of.
std::string JulgadorDoLeiaute(std::string_view leiaute, std::string pacote);

// Of the rows of the manuals of that layout version, newest package first (by the start of its period, and then the
// later in the table): the first that is installed and in force on `emissao` (yyyy-mm-dd); else the first that
// is installed; else the first in force then, or else the first of all, which the validation names as missing. Null
// when no row carries that layout.
const TVigenciaDoPacote* EscolherPacote(std::span<const TVigenciaDoPacote> tabela, std::string_view leiaute,
                                        std::string_view emissao,
                                        const std::function<bool(const TVigenciaDoPacote&)>& instalado);

// The package of that layout in force on `emissao`, installed or not: the one that a note of that day is meant to be
// judged by. Null when none is.
const TVigenciaDoPacote* PacoteEmVigor(std::span<const TVigenciaDoPacote> tabela, std::string_view leiaute,
                                       std::string_view emissao);

// For each note, the package that EscolherPacote chooses for its own layout and day, and the one in force on it; a note
// of a layout that no row carries is judged as `lote`, the batch's choice, says, but by no package when no manual
// carries its layout.
TPacotesPorNota EscolherPacotesDasNotas(std::span<const TVigenciaDoPacote> tabela,
                                        std::span<const TNotaParaPacote> notas,
                                        const std::function<bool(const TVigenciaDoPacote&)>& instalado,
                                        const TPacoteDaNota& lote);

// The packages of a batch as a record carries them, a line for each note, and back.
std::string PacotesDoLoteEmTexto(const TPacotesPorNota& pacotes);
TPacotesPorNota LerPacotesDoLote(std::string_view texto);

// The engine's setting "PacotesDasNotas" for them: for each note "<manual>/<pacote>", or nothing where the package of
// the call, `pacote`, judges it or none does; empty when that one judges all.
std::string PacotesParaOMotor(const TPacotesPorNota& pacotes, std::string_view pacote);

}  // namespace kmr::service
