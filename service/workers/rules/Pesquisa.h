#pragma once

// How the workers read the rules database with values that came from a request.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "service/repository/kmrKestrumNFeRepositorio.h"

namespace kmr::service {

// Conditions joined by AND. Building one never throws: a value that is refused fails the search that uses it.
class TFiltro {
 public:
  // A handle is decimal digits, and a list of them is separated by commas.
  TFiltro& Handle(std::string_view coluna, std::string_view handle);
  TFiltro& OutroHandle(std::string_view coluna, std::string_view handle);
  TFiltro& Handles(std::string_view coluna, std::string_view lista);

  // `campo` names, in a refusal of a text longer than the database compares, the request's field that gave it.
  TFiltro& Texto(std::string_view coluna, std::string_view texto, std::string_view campo = {});
  TFiltro& TextoSemCaixa(std::string_view coluna, std::string_view texto, std::string_view campo = {});

  // A caller's own condition: one whole expression of comparisons over the record's columns. A blank one adds nothing.
  TFiltro& Condicao(std::string_view condicao);

  std::string Sql() const;

  // Throws when something was refused. `registro` is of the type that is searched.
  void Verificar(const TqbProduct& registro) const;

  // The refusal of the first text longer than the database compares, naming its field and the bound; empty when none
  // is.
  const std::string& LongoDemais() const { return longo_demais_; }

 private:
  std::string_view HandleVerificado(std::string_view handle);
  std::string_view TextoVerificado(std::string_view texto, std::string_view campo);

  std::vector<std::string> condicoes_;
  std::vector<std::string> condicoes_do_chamador_;
  std::vector<std::string> handles_recusados_;
  std::string longo_demais_;
};

struct TPesquisa {
  TFiltro filtro;
  std::string campos;  // names of the record's columns, "*" or empty
  std::string ordem;
  std::string_view falha = "%s";  // the message of a failure, where "%s" may take its cause
};

// A failure, be it a refused value or the database's, throws the load class of the record type.
std::unique_ptr<TqbProductList> Pesquisar(const TkmrKestrumNFeRepositorio& repositorio, const TTipoDeRegistro& tipo,
                                          const TPesquisa& pesquisa);

// The same, and it also throws, with one of these messages, unless it finds exactly one record.
std::unique_ptr<TqbProductList> PesquisarUnico(const TkmrKestrumNFeRepositorio& repositorio,
                                               const TTipoDeRegistro& tipo, const TPesquisa& pesquisa,
                                               std::string_view nenhum, std::string_view varios);

}  // namespace kmr::service
