#pragma once

#include <memory>
#include <string_view>

#include "service/repository/kmrBaseBDWorker.h"

namespace kmr::service {

// A record type of produtos.xsd, with what throws the exception classes of its failures. A type that lacks one is not
// meant to be loaded, or saved.
struct TTipoDeRegistro {
  std::string_view nome;
  void (*falha_do_load)(std::string_view message) = nullptr;
  void (*falha_do_save)(std::string_view message) = nullptr;
};

extern const TTipoDeRegistro kTkmrRegra, kTkmrGrupo, kTkmrProduto, kTkmrUsuario, kTkmrFuncoesUsuario, kTkmrXML,
    kTkmrVersao, kTkmrStatus, kTkmrTipo;

// Links.
extern const TTipoDeRegistro kTkmrUsuario_TkmrProduto, kTkmrRegraGrupo, kTkmrGrupoProduto, kTkmrRegraProduto;

// Views.
extern const TTipoDeRegistro kTkmrVWConsultaRegras, kTkmrVWConsultaHandleProduto, kTkmrVWConsultaGrupoUsuario,
    kTkmrVWConsultaProdutoGrupoRegra;

// The rules database by record type. A failed load or save throws that type's own class, with the same message.
class TkmrKestrumNFeRepositorio : public TkmrBaseBDWorker {
 public:
  std::unique_ptr<TqbProduct> CreateProduct(const TTipoDeRegistro& tipo) const;
  std::unique_ptr<TqbProductList> CreateProductList(const TTipoDeRegistro& tipo) const;

  std::unique_ptr<TqbProductList> Load(const TTipoDeRegistro& tipo, const TConsulta& consulta = {}) const;

  // Afterwards the product holds its handle. The second form adds the element "ExecuteUpdate", true for a record that
  // was loaded and changed, so it takes a product only once.
  void Save(const TTipoDeRegistro& tipo, TqbProduct& product) const;
  void Save(const TTipoDeRegistro& tipo, TqbProduct& product, bool execute_update) const;

  // All of the list or none.
  static void SaveList(const TTipoDeRegistro& tipo, TqbProductList& list);
};

}  // namespace kmr::service
