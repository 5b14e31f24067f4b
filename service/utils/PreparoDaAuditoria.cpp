/*
 * Hangs on a request record a small object that refers to the audit's store, so that Do can find
 * it again from the record alone. Configuracao goes through that store, and an audit's requests
 * read each setting once.
 */
#include "service/utils/PreparoDaAuditoria.h"

#include "infra/kmrObject.h"
#include "platform/runtime/Text.h"
#include "service/plugin/kmrKestrumNFeConfig.h"

namespace kmr::service {

namespace {

constexpr std::string_view kElemento = "PreparoDaAuditoria";

// The record's hold on the audit's share, which the audit owns.
struct TVinculo : TObject {
  explicit TVinculo(const TPreparoDaAuditoria& preparo) : Preparo(preparo) {}

  const TPreparoDaAuditoria& Preparo;
};

}  // namespace

void TPreparoDaAuditoria::Entregar(TqbProduct& requisicao) const {
  requisicao.EnsureElement("PT_Object", kElemento).SetAsObject(std::make_unique<TVinculo>(*this));
}

const TPreparoDaAuditoria* TPreparoDaAuditoria::Do(const TqbProduct& record) {
  if (!record.Has(kElemento)) return nullptr;
  const auto* vinculo = dynamic_cast<const TVinculo*>(record[kElemento].AsObject());
  return vinculo ? &vinculo->Preparo : nullptr;
}

std::string Configuracao(const TqbProduct& record, std::string_view chave) {
  // The prefix keeps a setting from sharing a key with other kept values, which may be of another
  // type.
  return Lembrado(record, platform::Concat("configuracao:", chave),
                  [&] { return GetKestrumNFeConfig().ReadString(chave); });
}

}  // namespace kmr::service
