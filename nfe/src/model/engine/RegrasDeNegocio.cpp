#include "nfe/src/model/engine/RegrasDeNegocio.h"

#include <atomic>

#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/model/writers/kmrNFeCustomDataSet.h"

namespace kmr::nfe {
namespace {

constinit std::atomic<AplicadorDeRegras> instalado = nullptr;

}  // namespace

AplicadorDeRegras InstalarRegrasDeNegocio(AplicadorDeRegras aplicador) { return instalado.exchange(aplicador); }

void AplicarRegrasNegocio(const PedidoDeRegras& pedido) {
  const AplicadorDeRegras aplicador = instalado;
  if (aplicador == nullptr) {
    throw EkmrNFeException("As regras de negócio da NFe não foram instaladas.", pedido.nota.DiretorioLogErro);
  }
  aplicador(pedido);
}

}  // namespace kmr::nfe
