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

// A TX2 up to the start of its second note, so that what is read there is its first note's alone.
inline std::string_view AteASegundaNota(std::string_view tx2) {
  static const platform::Regex kIncluir(R"((?im)^\h*incluir\b)");
  const auto primeira = kIncluir.Find(tx2);
  const auto segunda = primeira ? kIncluir.Find(tx2, primeira->end) : std::nullopt;
  return tx2.substr(0, segunda ? segunda->begin : tx2.size());
}

}  // namespace kmr::service
