#include "service/repository/kmrBaseBDWorker.h"

#include "infra/kmrException.h"
#include "infra/kmrQuarnFactory.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "service/plugin/kmrPluginManager.h"

namespace kmr::service {

using namespace platform;

TkmrBaseBDWorker::TkmrBaseBDWorker() : XSDFileName(HostFolder() + "xsd/produtos.xsd") {}

IkmrPersistence& TkmrBaseBDWorker::GetPluginPersistence() { return GetPlugin<IkmrPersistence>(kPersistencePluginName); }

std::unique_ptr<TqbProduct> TkmrBaseBDWorker::CreateProduct(std::string_view complex_type) const {
  auto product = DefaultComponentFactory().Create<TqbProduct>("PD_Product", complex_type);
  product->LoadFromXSD(XSDFileName, complex_type);
  return product;
}

std::unique_ptr<TqbProductList> TkmrBaseBDWorker::CreateProductList(std::string_view list_type,
                                                                    std::string_view item_type) const {
  auto list = DefaultComponentFactory().Create<TqbProductList>("PD_ProductList", list_type);
  list->LoadFromXSD(XSDFileName, list_type, item_type);
  return list;
}

void TkmrBaseBDWorker::Load(std::unique_ptr<TqbProductList>& list, std::string_view list_type,
                            std::string_view item_type, const TConsulta& consulta) const {
  if (!FileExists(XSDFileName)) throw EkmrCheckParams(Fmt("XSDFileName %s não foi encontrado.", XSDFileName));
  if (list_type.empty()) throw EkmrCheckParams(Fmt("ComplexTypeName %s não foi informado.", list_type));
  if (item_type.empty()) throw EkmrCheckParams(Fmt("ComplexTypeItensName %s não foi informado.", item_type));
  if (!list) list = CreateProductList(list_type, item_type);
  GetPluginPersistence().Load(*list, consulta.start, consulta.limit, consulta.where, consulta.campos,
                              consulta.relationship, consulta.order, false);
}

void TkmrBaseBDWorker::Save(TqbProduct& product, std::string_view list_type, std::string_view item_type) const {
  const auto list = CreateProductList(list_type, item_type);
  list->AddProduct(product);
  SaveProductList(*list);
  TakeStored(product, *list);
}

void TkmrBaseBDWorker::SaveWithLinks(TqbProduct& product, std::string_view list_type, std::string_view item_type,
                                     TqbProductList& links, std::string_view handle_column) const {
  const auto list = CreateProductList(list_type, item_type);
  list->AddProduct(product);
  GetPluginPersistence().SaveWithLinks(*list, links, handle_column);
  TakeStored(product, *list);
}

// A plug-in may fill the item in, or put a product of its own in its place.
void TkmrBaseBDWorker::TakeStored(TqbProduct& product, const TqbProductList& list) {
  const TqbProduct& stored = list.Items(0);
  if (&stored != &product) product.SetAsXML(stored.AsXML());
}

void TkmrBaseBDWorker::SaveProductList(TqbProductList& list) { GetPluginPersistence().Save(list); }

void TkmrBaseBDWorker::Delete(TqbProduct& list) { GetPluginPersistence().Delete(As<TqbProductList>(list)); }

}  // namespace kmr::service
