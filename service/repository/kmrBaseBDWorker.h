#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "infra/kmrBasicTypes.h"
#include "service/repository/kmrPersistence.h"

namespace kmr::service {

// What a load asks for; see IkmrPersistence::Load. A value from a request enters `where` only quoted or checked.
struct TConsulta {
  std::string campos;
  std::string where;
  std::string relationship;
  std::string start;
  std::string limit;
  std::string order;
};

// Makes the products of the record schema, and takes them to and from the host's "Persistence" plug-in, whose failures
// pass on unchanged. It belongs to one request.
class TkmrBaseBDWorker : public TObject {
 public:
  TkmrBaseBDWorker();

  std::string XSDFileName;  // at first xsd/produtos.xsd under the host program's folder

  static IkmrPersistence& GetPluginPersistence();

  std::unique_ptr<TqbProduct> CreateProduct(std::string_view complex_type) const;
  std::unique_ptr<TqbProductList> CreateProductList(std::string_view list_type, std::string_view item_type) const;

  // Fills `list`, which it first creates when that is null. Throws EkmrCheckParams when the schema file or a type's
  // name is missing.
  void Load(std::unique_ptr<TqbProductList>& list, std::string_view list_type, std::string_view item_type,
            const TConsulta& consulta) const;

  // Afterwards the product holds what was stored, and so the handle of a new record.
  void Save(TqbProduct& product, std::string_view list_type, std::string_view item_type) const;

  // The same, with `links` in the same transaction; see IkmrPersistence::SaveWithLinks.
  void SaveWithLinks(TqbProduct& product, std::string_view list_type, std::string_view item_type, TqbProductList& links,
                     std::string_view handle_column) const;
  static void SaveProductList(TqbProductList& list);

  // Takes a list of loaded records; any other product throws EInvalidCast.
  static void Delete(TqbProduct& list);

 private:
  static void TakeStored(TqbProduct& product, const TqbProductList& list);
};

}  // namespace kmr::service
