#pragma once

// The data behind TkmrNFeTemplates.

#include <string>
#include <string_view>
#include <vector>

namespace kmr::nfe::templates {

enum class Variante {
  kComum,
  kLayout310,
  kNacional,
  kCadastroDireto,  // states whose register query takes nfeDadosMsg straight in the body
};

// Of the rows of one name the first that applies is used, so the common one comes last. The text is final but for
// {nfe}, the NF-e namespace; {layout}, the layout version; and {autor}, the layout's hole for the author.
struct Modelo {
  std::string_view nome;
  std::string texto;
  Variante variante = Variante::kComum;
};

std::vector<Modelo> Mensagens();
std::vector<Modelo> Eventos();
std::vector<Modelo> Envelopes();

// The two spellings of the declaration that peers and stored copies know.
inline constexpr std::string_view kDeclaracaoMaiuscula = R"(<?xml version="1.0" encoding="UTF-8"?>)";
inline constexpr std::string_view kDeclaracaoMinuscula = R"(<?xml version="1.0" encoding="utf-8"?>)";

// An element that declares the NF-e namespace and a version.
std::string Raiz(std::string_view nome, std::string_view versao, std::string_view conteudo);

// Elements from a list separated by blanks: "a" is <a>%s</a> and "a=1" is <a>1</a>, while "%s" and "{autor}" stand
// for themselves.
std::string Campos(std::string_view lista);

}  // namespace kmr::nfe::templates
