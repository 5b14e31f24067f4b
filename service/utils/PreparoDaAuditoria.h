#pragma once

// What the requests of one audit share. Each file of an archive is validated by a request of its own, and what those
// requests read that does not change from file to file, such as the settings, the package table, the rules and the
// script made of them, is read by the first that needs it and kept for the others while the audit lasts, as one
// request of a batch reads it once for all its notes.
//
//   const TPreparoDaAuditoria preparo;
//   preparo.Entregar(*requisicao);  // before each file's request
//   ...
//   const std::string funcoes = Lembrado(record, "funcoes", [&] { return DeclaracoesDasFuncoes(repositorio); });

#include <any>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "infra/kmrBasicTypes.h"

namespace kmr::service {

class TPreparoDaAuditoria {
 public:
  TPreparoDaAuditoria() = default;
  TPreparoDaAuditoria(const TPreparoDaAuditoria&) = delete;
  TPreparoDaAuditoria& operator=(const TPreparoDaAuditoria&) = delete;

  // Lets the request of `requisicao` share what the audit keeps. The record must not outlive this object.
  void Entregar(TqbProduct& requisicao) const;

  // The audit's share that the record was given; null for a request of no audit.
  static const TPreparoDaAuditoria* Do(const TqbProduct& record);

  // What `calcular` gives, kept under `chave` by the first call. A failure is kept by none, and comes again.
  template <class Calcular>
  std::decay_t<std::invoke_result_t<Calcular&>> Lembrado(std::string_view chave, Calcular&& calcular) const {
    using Valor = std::decay_t<std::invoke_result_t<Calcular&>>;
    if (const auto lembrado = lembrados_.find(chave); lembrado != lembrados_.end())
      return std::any_cast<const Valor&>(lembrado->second);
    Valor valor = calcular();
    lembrados_.emplace(chave, valor);
    return valor;
  }

 private:
  // One audit runs on one thread, and its requests one after the other.
  mutable std::map<std::string, std::any, std::less<>> lembrados_;
};

// What `calcular` gives, kept under `chave` for the other requests of the record's audit; for a request of no audit,
// worked out each time.
template <class Calcular>
std::decay_t<std::invoke_result_t<Calcular&>> Lembrado(const TqbProduct& record, std::string_view chave,
                                                       Calcular&& calcular) {
  const TPreparoDaAuditoria* preparo = TPreparoDaAuditoria::Do(record);
  return preparo ? preparo->Lembrado(chave, calcular) : calcular();
}

// One of the plug-in's settings, read once for an audit.
std::string Configuracao(const TqbProduct& record, std::string_view chave);

}  // namespace kmr::service
