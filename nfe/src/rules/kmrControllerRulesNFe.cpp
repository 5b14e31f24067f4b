/*
 * Builds the list of rules for the requested kind, attaches the note to each rule and runs those
 * not excepted. The fill-in rules do not depend on the schema version; other kinds take the
 * official set for it.
 */
#include "nfe/src/rules/kmrControllerRulesNFe.h"

#include "nfe/src/model/engine/RegrasDeNegocio.h"
#include "nfe/src/model/writers/kmrNFeCustomDataSet.h"
#include "nfe/src/rules/Conjuntos.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

void TkmrControllerRulesNFe::AplicarRegras(TTipoRegraKind tipo) const {
  const ListaDeRegras lista =
      tipo == TTipoRegraKind::rkQuarn ? CriarRegrasDePreenchimento() : CriarRegrasOficiais(VersaoEsquema);
  for (const auto& regra : lista) {
    // Must precede execute, which throws when no note is attached.
    regra->DataSet = NFeDataSet;
    if (!platform::Contains(ExcecoesDeRegras, regra->Name())) regra->execute();
  }
}

void AplicarRegrasNegocio(const PedidoDeRegras& pedido) {
  const TkmrControllerRulesNFe controlador{.NFeDataSet = &pedido.nota,
                                           .ExcecoesDeRegras = std::string(pedido.excecoes),
                                           .VersaoEsquema = pedido.versao_esquema};
  controlador.AplicarRegras(pedido.tipo);
}

}  // namespace kmr::nfe
