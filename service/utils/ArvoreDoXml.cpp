#include "service/utils/ArvoreDoXml.h"

namespace kmr::service {

namespace {

constexpr std::string_view kElemento = "ArvoreDoXml";

}  // namespace

void GuardarArvore(TqbProduct& record, std::unique_ptr<TArvoreDoXml> arvore) {
  if (arvore || record.Has(kElemento)) record.EnsureElement("PT_Object", kElemento).SetAsObject(std::move(arvore));
}

const TArvoreDoXml* ArvoreDoXml(const TqbProduct& record) {
  return record.Has(kElemento) ? dynamic_cast<const TArvoreDoXml*>(record[kElemento].AsObject()) : nullptr;
}

std::unique_ptr<TArvoreDoXml> TomarArvore(TqbProduct& record) {
  if (!record.Has(kElemento)) return nullptr;
  std::unique_ptr<TObject> arvore = record[kElemento].SetAsObject(nullptr);
  return arvore ? As<TArvoreDoXml>(std::move(arvore)) : nullptr;
}

}  // namespace kmr::service
