#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kmr::nfe {

// A setting seen as a text, in the form of the configuration file: a Boolean is "1" or "0", and an enumeration the
// text of its converter. It refers to its owner and must not outlive it.
struct TPropriedade {
  std::string_view nome;
  std::function<std::string()> ler;
  std::function<void(std::string_view)> definir;
  bool numerica = false;
};

// A text that is no whole number throws platform::EConvertError when it is given to the last two.
TPropriedade Ligar(std::string_view nome, std::string& valor);
TPropriedade Ligar(std::string_view nome, int& valor);
TPropriedade Ligar(std::string_view nome, bool& valor);

// For an enumeration.
template <class T, class DeTexto>
TPropriedade Ligar(std::string_view nome, T& valor, std::string (*para_texto)(T), DeTexto de_texto) {
  return {nome, [&valor, para_texto] { return para_texto(valor); },
          [&valor, de_texto](std::string_view texto) { valor = de_texto(texto); }};
}

// For a text with accessors.
template <class Dono, class Leitor>
TPropriedade Ligar(std::string_view nome, Dono* dono, Leitor ler, void (Dono::*definir)(std::string_view)) {
  return {nome, std::bind_front(ler, dono), std::bind_front(definir, dono)};
}

}  // namespace kmr::nfe
