/*
 * Binds a string, integer or Boolean variable to a key name through a getter and a setter that
 * work on the variable itself.
 */
#include "nfe/src/component/Propriedade.h"

#include "platform/runtime/Numbers.h"

namespace kmr::nfe {

using platform::StrToInt;

TPropriedade Ligar(std::string_view nome, std::string& valor) {
  return {nome, [&valor] { return valor; }, [&valor](std::string_view texto) { valor = texto; }};
}

TPropriedade Ligar(std::string_view nome, int& valor) {
  // The final true marks the text as numeric, which lets LerChaves use the default before StrToInt
  // could throw.
  return {nome, [&valor] { return std::to_string(valor); },
          [&valor](std::string_view texto) { valor = StrToInt(texto); }, true};
}

TPropriedade Ligar(std::string_view nome, bool& valor) {
  return {nome, [&valor] { return valor ? "1" : "0"; },
          [&valor](std::string_view texto) { valor = StrToInt(texto) != 0; }, true};
}

}  // namespace kmr::nfe
