#include "nfe/src/model/writers/Corte.h"

#include "platform/runtime/Format.h"

namespace kmr::nfe {

std::string DescreverCorte(const TCorte& corte) {
  return platform::Format("%s: o valor tem %d caracteres e o máximo é %d", corte.elemento, corte.caracteres,
                          corte.maximo);
}

}  // namespace kmr::nfe
