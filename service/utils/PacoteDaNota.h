#pragma once

// Which schema package judges a note. The version table has a row for each package, with the period in which it was
// the package in force; the rows of one manual version are the packages of one layout.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "infra/kmrBasicTypes.h"

namespace kmr::service {

struct TVigenciaDoPacote {
  std::string pacote;
  std::string manual;
  std::string inicio;  // both days as yyyy-mm-dd, and both inside the period
  std::string fim;
};

// A row of the version table `TkmrVersao`.
TVigenciaDoPacote LerVigencia(const TqbProduct& linha);

// Whether `pasta_esquemas`, the root of the schema tree, holds <manual>/PLS/<pacote>/.
bool PacoteInstalado(std::string_view pasta_esquemas, const TVigenciaDoPacote& pacote);

// Of the rows of that manual, newest package first (by the start of its period, and then in the order of the table):
// the first that is installed and in force on `emissao`
// (yyyy-mm-dd); else the first that is installed; else the first in force then, or else the first of all, which the
// validation names as missing. Null when no row has that manual.
const TVigenciaDoPacote* EscolherPacote(std::span<const TVigenciaDoPacote> tabela, std::string_view manual,
                                        std::string_view emissao,
                                        const std::function<bool(const TVigenciaDoPacote&)>& instalado);

}  // namespace kmr::service
