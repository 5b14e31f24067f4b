#pragma once

#include <string_view>

#include "platform/runtime/Regex.h"

namespace kmr::service {

// A TX2 without what stands before its first note. The converter takes its commands in any case, so a search for
// "INCLUIR" alone could pass over a whole note.
inline std::string_view DaPrimeiraNotaEmDiante(std::string_view tx2) {
  static const platform::Regex kIncluir(R"((?im)^\h*incluir\b)");
  const auto incluir = kIncluir.Find(tx2);
  return tx2.substr(incluir ? incluir->begin : 0);
}

}  // namespace kmr::service
