#pragma once

#include <cstddef>
#include <string>

namespace kmr::nfe {

// A value of a saved note that was cut to fit its field, so that the note says less than it was given.
struct TCorte {
  std::size_t nota = 0;        // its place in the batch, from 0
  std::string elemento;        // as a schema's path names it: "NFe/infNFe/det[2]/prod/NCM", "NFe/infNFe/@Id"
  std::size_t caracteres = 0;  // given
  std::size_t maximo = 0;      // kept
};

// "NFe/infNFe/ide/serie: o valor tem 4 caracteres e o máximo é 3", in the words of a schema failure.
std::string DescreverCorte(const TCorte& corte);

}  // namespace kmr::nfe
