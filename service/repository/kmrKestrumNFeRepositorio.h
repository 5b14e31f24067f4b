#pragma once

#include <memory>
#include <string_view>

#include "platform/runtime/Files.h"
#include "service/repository/kmrBaseBDWorker.h"

namespace kmr::service {

// A record type of produtos.xsd, with what throws the exception classes of its failures. A type that lacks one is not
// meant to be loaded, or saved.
struct TTipoDeRegistro {
  std::string_view nome;
  void (*falha_do_load)(std::string_view message) = nullptr;
  void (*falha_do_save)(std::string_view message) = nullptr;
  // What a save whose outcome is unknown tells the user to do; empty for the general words.
  std::string_view se_incerta = {};
};

extern const TTipoDeRegistro kTkmrRegra, kTkmrGrupo, kTkmrProduto, kTkmrUsuario, kTkmrFuncoesUsuario, kTkmrXML,
    kTkmrVersao, kTkmrStatus, kTkmrTipo;

// Links.
extern const TTipoDeRegistro kTkmrUsuario_TkmrProduto, kTkmrRegraGrupo, kTkmrGrupoProduto, kTkmrRegraProduto;

// Views.
extern const TTipoDeRegistro kTkmrVWConsultaRegras, kTkmrVWConsultaHandleProduto, kTkmrVWConsultaGrupoUsuario,
    kTkmrVWConsultaProdutoGrupoRegra;

// The rules database by record type. A failed load or save throws that type's own class, with the same message; but
// where the database itself refused, the message is kRecusaDoBanco, and its words go to the log; a saved value too long
// for its column is named instead, with the column's length, as "O campo identificador aceita até 200 caracteres, e o
// valor informado tem 201.".
// What tells of a value too long for the database: "O campo identificador aceita até 200 caracteres, e o valor
// informado tem 201.".
std::string ValorLongoDemaisPara(std::string_view campo, std::size_t limite, std::size_t tamanho);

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

  // Saves a new or changed record with the links of a list made here, in one transaction: each link takes the
  // record's handle in the column `coluna`, and afterwards the product holds it. A failure stores neither, and throws
  // the save class of `tipo`, or EkmrKestrumNFeConflitoBDException when another change at the same time stood in the
  // way, which may then be tried again. The product takes this only once, as the typed saves do.
  void SaveComVinculos(const TTipoDeRegistro& tipo, TqbProduct& product, TqbProductList& vinculos,
                       std::string_view coluna) const;

  // Deletes the records of a loaded list.
  static void Delete(TqbProduct& list);

  // Held while it lives by one request at a time of any process of this installation, for records of that type:
  // around a check that no record like a new one exists and the save of that record, which requests made at once would
  // otherwise all pass. Throws EkmrKestrumNFeConflitoBDException when another holds it for long.
  [[nodiscard]] static platform::FileLock Exclusivo(const TTipoDeRegistro& tipo);

  // The same, for a check and a save that different workers of one request make: the record holds it until it goes.
  static void ReservarExclusivo(TqbProduct& record, const TTipoDeRegistro& tipo);

  // The same by name, for the types that each operation is meant for.

  auto CreateProductTkmrRegra() const { return CreateProduct(kTkmrRegra); }
  auto CreateProductTkmrGrupo() const { return CreateProduct(kTkmrGrupo); }
  auto CreateProductTkmrProduto() const { return CreateProduct(kTkmrProduto); }
  auto CreateProductTkmrUsuario() const { return CreateProduct(kTkmrUsuario); }
  auto CreateProductTkmrUsuario_TkmrProduto() const { return CreateProduct(kTkmrUsuario_TkmrProduto); }
  auto CreateProductTkmrRegraGrupo() const { return CreateProduct(kTkmrRegraGrupo); }
  auto CreateProductTkmrGrupoProduto() const { return CreateProduct(kTkmrGrupoProduto); }
  auto CreateProductTkmrRegraProduto() const { return CreateProduct(kTkmrRegraProduto); }
  auto CreateProductTkmrFuncoesUsuario() const { return CreateProduct(kTkmrFuncoesUsuario); }
  auto CreateProductTkmrXML() const { return CreateProduct(kTkmrXML); }
  auto CreateProductTkmrStatus() const { return CreateProduct(kTkmrStatus); }
  auto CreateProductTkmrTipo() const { return CreateProduct(kTkmrTipo); }
  auto CreateProductTkmrVWConsultaRegras() const { return CreateProduct(kTkmrVWConsultaRegras); }
  auto CreateProductTkmrVWConsultaHandleProduto() const { return CreateProduct(kTkmrVWConsultaHandleProduto); }
  auto CreateProductTkmrVWConsultaGrupoUsuario() const { return CreateProduct(kTkmrVWConsultaGrupoUsuario); }
  auto CreateProductTkmrVWConsultaProdutoGrupoRegra() const { return CreateProduct(kTkmrVWConsultaProdutoGrupoRegra); }

  auto CreateProductListTkmrRegra() const { return CreateProductList(kTkmrRegra); }
  auto CreateProductListTkmrGrupo() const { return CreateProductList(kTkmrGrupo); }
  auto CreateProductListTkmrProduto() const { return CreateProductList(kTkmrProduto); }
  auto CreateProductListTkmrUsuario() const { return CreateProductList(kTkmrUsuario); }
  auto CreateProductListTkmrUsuario_TkmrProduto() const { return CreateProductList(kTkmrUsuario_TkmrProduto); }
  auto CreateProductListTkmrRegraGrupo() const { return CreateProductList(kTkmrRegraGrupo); }
  auto CreateProductListTkmrGrupoProduto() const { return CreateProductList(kTkmrGrupoProduto); }
  auto CreateProductListTkmrRegraProduto() const { return CreateProductList(kTkmrRegraProduto); }
  auto CreateProductListTkmrFuncoesUsuario() const { return CreateProductList(kTkmrFuncoesUsuario); }
  auto CreateProductListTkmrXML() const { return CreateProductList(kTkmrXML); }
  auto CreateProductListTkmrVersao() const { return CreateProductList(kTkmrVersao); }
  auto CreateProductListTkmrStatus() const { return CreateProductList(kTkmrStatus); }
  auto CreateProductListTkmrTipo() const { return CreateProductList(kTkmrTipo); }
  auto CreateProductListTkmrVWConsultaRegras() const { return CreateProductList(kTkmrVWConsultaRegras); }
  auto CreateProductListTkmrVWConsultaHandleProduto() const { return CreateProductList(kTkmrVWConsultaHandleProduto); }
  auto CreateProductListTkmrVWConsultaGrupoUsuario() const { return CreateProductList(kTkmrVWConsultaGrupoUsuario); }
  auto CreateProductListTkmrVWConsultaProdutoGrupoRegra() const {
    return CreateProductList(kTkmrVWConsultaProdutoGrupoRegra);
  }

  auto LoadTkmrRegra(const TConsulta& consulta) const { return Load(kTkmrRegra, consulta); }
  auto LoadTkmrGrupo(const TConsulta& consulta) const { return Load(kTkmrGrupo, consulta); }
  auto LoadTkmrProduto(const TConsulta& consulta) const { return Load(kTkmrProduto, consulta); }
  auto LoadTkmrUsuario(const TConsulta& consulta) const { return Load(kTkmrUsuario, consulta); }
  auto LoadTkmrUsuario_TkmrProduto(const TConsulta& consulta) const { return Load(kTkmrUsuario_TkmrProduto, consulta); }
  auto LoadTkmrRegraGrupo(const TConsulta& consulta) const { return Load(kTkmrRegraGrupo, consulta); }
  auto LoadTkmrGrupoProduto(const TConsulta& consulta) const { return Load(kTkmrGrupoProduto, consulta); }
  auto LoadTkmrRegraProduto(const TConsulta& consulta) const { return Load(kTkmrRegraProduto, consulta); }
  auto LoadTkmrFuncoesUsuario(const TConsulta& consulta) const { return Load(kTkmrFuncoesUsuario, consulta); }
  auto LoadTkmrXML(const TConsulta& consulta) const { return Load(kTkmrXML, consulta); }
  auto LoadTkmrVersao(const TConsulta& consulta) const { return Load(kTkmrVersao, consulta); }
  auto LoadTkmrVWConsultaRegras(const TConsulta& consulta) const { return Load(kTkmrVWConsultaRegras, consulta); }
  auto LoadTkmrVWConsultaHandleProduto(const TConsulta& consulta) const {
    return Load(kTkmrVWConsultaHandleProduto, consulta);
  }
  auto LoadTkmrVWConsultaGrupoUsuario(const TConsulta& consulta) const {
    return Load(kTkmrVWConsultaGrupoUsuario, consulta);
  }
  auto LoadTkmrVWConsultaProdutoGrupoRegra(const TConsulta& consulta) const {
    return Load(kTkmrVWConsultaProdutoGrupoRegra, consulta);
  }

  void SaveTkmrRegra(TqbProduct& product, bool update) const { Save(kTkmrRegra, product, update); }
  void SaveTkmrGrupo(TqbProduct& product, bool update) const { Save(kTkmrGrupo, product, update); }
  void SaveTkmrProduto(TqbProduct& product, bool update) const { Save(kTkmrProduto, product, update); }
  void SaveTkmrUsuario(TqbProduct& product, bool update) const { Save(kTkmrUsuario, product, update); }
  void SaveTkmrUsuario_TkmrProduto(TqbProduct& product, bool update) const {
    Save(kTkmrUsuario_TkmrProduto, product, update);
  }
  void SaveTkmrFuncoesUsuario(TqbProduct& product, bool update) const { Save(kTkmrFuncoesUsuario, product, update); }
  void SaveTkmrXML(TqbProduct& product) const { Save(kTkmrXML, product); }
  static void SaveTkmrRegraGrupo(TqbProductList& list) { SaveList(kTkmrRegraGrupo, list); }
  static void SaveTkmrGrupoProduto(TqbProductList& list) { SaveList(kTkmrGrupoProduto, list); }
  static void SaveTkmrRegraProduto(TqbProductList& list) { SaveList(kTkmrRegraProduto, list); }
};

}  // namespace kmr::service
