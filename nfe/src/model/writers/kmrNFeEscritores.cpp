/*
 * Turns a package known only at run time into its class, through a table of factory functions
 * built at compile time and indexed by the package's number.
 */
#include "nfe/src/model/writers/kmrNFeEscritores.h"

#include <array>
#include <cstddef>
#include <utility>

namespace kmr::nfe {
namespace {

template <std::size_t Ordinal>
std::unique_ptr<TkmrNFeCustomDataSet> Criar() {
  return std::make_unique<TkmrDS<static_cast<TVersaoEsquema>(Ordinal)>>();
}

template <std::size_t... Ordinais>
constexpr auto Fabricas(std::index_sequence<Ordinais...> /*ordinais*/) {
  return std::array{&Criar<Ordinais>...};
}

constexpr auto kFabricas = Fabricas(std::make_index_sequence<kTotalVersoesEsquema>());

}  // namespace

std::unique_ptr<TkmrNFeCustomDataSet> CriarEscritor(TVersaoEsquema pacote) {
  // at() throws std::out_of_range for a number beyond the table.
  return kFabricas.at(static_cast<std::size_t>(pacote))();
}

}  // namespace kmr::nfe
