#pragma once

// The validity file. After a heading, each line has the first and the last day on which a schema package holds, its
// name and its manual version:
//
//   2019-01-01,2019-12-31,pl_009,vm60

#include <span>
#include <string>
#include <string_view>

#include "nfe/src/common/kmrNFeException.h"
#include "platform/runtime/DateTime.h"
#include "service/utils/PacoteDaNota.h"

namespace kmr::control {

inline constexpr std::string_view kArquivoVigencia = "vigencia.csv";

KMR_EXCEPTION(EkmrVersaoEsquemaInvalidaException, nfe::EkmrException);
KMR_EXCEPTION(EkmrCarregarArquivoVigenciaException, nfe::EkmrException);  // the file does not exist

// The package of the lines of the manuals of that layout version that EscolherPacote chooses for that day, with the
// packages installed under `diretorio_esquemas`; without such lines, that of the last line.
std::string BuscarVersaoEsquema(std::string_view arquivo, platform::TDateTime emissao, std::string_view leiaute,
                                std::string_view diretorio_esquemas, std::string_view diretorio_log_erro);

// Each note's packages, as BuscarVersaoEsquema and BuscarPacoteEmVigor choose them for its own layout and day; those of
// `lote` for a note of a layout that no line carries. Throws as BuscarVersaoEsquema does.
service::TPacotesPorNota BuscarPacotesDasNotas(std::string_view arquivo,
                                               std::span<const service::TNotaParaPacote> notas,
                                               std::string_view diretorio_esquemas, const service::TPacoteDaNota& lote,
                                               std::string_view diretorio_log_erro);

// The package of that layout version in force on that day by the file, installed or not; empty when none is, or the
// file cannot be read.
std::string BuscarPacoteEmVigor(std::string_view arquivo, platform::TDateTime emissao, std::string_view leiaute);

// Reads "yyyy-mm-dd". Throws EConvertError.
platform::TDateTime LerData(std::string_view texto);

}  // namespace kmr::control
