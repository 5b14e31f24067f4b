// The named makers of recipient copies.

#include "nfe/src/events/kmrNFeEventos.h"

namespace kmr::nfe {

std::string TkmrNFeEventos::GerarXMLCCeDestinatario(Texto id, Texto log_evento, Texto log_retorno,
                                                    Texto salvar_como) const {
  return Copiar("110110", id, log_evento, log_retorno, salvar_como);
}

std::string TkmrNFeEventos::GerarXMLDestinatarioAceiteDebito(Texto id, Texto log_evento, Texto log_retorno,
                                                             Texto salvar_como) const {
  return Copiar("211128", id, log_evento, log_retorno, salvar_como);
}

std::string TkmrNFeEventos::GerarXMLDestinatarioApropriacaoCredito(Texto id, Texto log_evento, Texto log_retorno,
                                                                   Texto salvar_como) const {
  return Copiar("211150", id, log_evento, log_retorno, salvar_como);
}

std::string TkmrNFeEventos::GerarXMLDestinatarioApropriacaoCreditoCombustivel(Texto id, Texto log_evento,
                                                                              Texto log_retorno,
                                                                              Texto salvar_como) const {
  return Copiar("211140", id, log_evento, log_retorno, salvar_como);
}

std::string TkmrNFeEventos::GerarXMLDestinatarioApropriacaoCreditoPresumido(Texto id, Texto log_evento,
                                                                            Texto log_retorno,
                                                                            Texto salvar_como) const {
  return Copiar("211110", id, log_evento, log_retorno, salvar_como);
}

std::string TkmrNFeEventos::GerarXMLDestinatarioAtorInteressado(Texto id, Texto log_evento, Texto log_retorno,
                                                                Texto salvar_como) const {
  return Copiar("110150", id, log_evento, log_retorno, salvar_como);
}

std::string TkmrNFeEventos::GerarXMLDestinatarioAtualizacaoDataEntrega(Texto id, Texto log_evento, Texto log_retorno,
                                                                       Texto salvar_como) const {
  return Copiar("112150", id, log_evento, log_retorno, salvar_como);
}

std::string TkmrNFeEventos::GerarXMLDestinatarioCancelamentoComprovanteEntrega(Texto id, Texto log_evento,
                                                                               Texto log_retorno,
                                                                               Texto salvar_como) const {
  return Copiar("110131", id, log_evento, log_retorno, salvar_como);
}

std::string TkmrNFeEventos::GerarXMLDestinatarioCancelamentoInsucessoEntrega(Texto id, Texto log_evento,
                                                                             Texto log_retorno,
                                                                             Texto salvar_como) const {
  return Copiar("110193", id, log_evento, log_retorno, salvar_como);
}

std::string TkmrNFeEventos::GerarXMLDestinatarioComprovanteEntrega(Texto id, Texto log_evento, Texto log_retorno,
                                                                   Texto salvar_como) const {
  return Copiar("110130", id, log_evento, log_retorno, salvar_como);
}

std::string TkmrNFeEventos::GerarXMLDestinatarioConciliacaoFinanceira(Texto id, Texto log_evento, Texto log_retorno,
                                                                      Texto salvar_como) const {
  return Copiar("110750", id, log_evento, log_retorno, salvar_como);
}

std::string TkmrNFeEventos::GerarXMLDestinatarioConsumoPessoal(Texto id, Texto log_evento, Texto log_retorno,
                                                               Texto salvar_como) const {
  return Copiar("211120", id, log_evento, log_retorno, salvar_como);
}

std::string TkmrNFeEventos::GerarXMLDestinatarioEfetivoPagamento(Texto id, Texto log_evento, Texto log_retorno,
                                                                 Texto salvar_como) const {
  return Copiar("112110", id, log_evento, log_retorno, salvar_como);
}

std::string TkmrNFeEventos::GerarXMLDestinatarioFornecimentoNaoRealizado(Texto id, Texto log_evento, Texto log_retorno,
                                                                         Texto salvar_como) const {
  return Copiar("112140", id, log_evento, log_retorno, salvar_como);
}

std::string TkmrNFeEventos::GerarXMLDestinatarioImobilizacaoItem(Texto id, Texto log_evento, Texto log_retorno,
                                                                 Texto salvar_como) const {
  return Copiar("211130", id, log_evento, log_retorno, salvar_como);
}

std::string TkmrNFeEventos::GerarXMLDestinatarioImportacaoAlcZfm(Texto id, Texto log_evento, Texto log_retorno,
                                                                 Texto salvar_como) const {
  return Copiar("112120", id, log_evento, log_retorno, salvar_como);
}

std::string TkmrNFeEventos::GerarXMLDestinatarioInsucessoEntrega(Texto id, Texto log_evento, Texto log_retorno,
                                                                 Texto salvar_como) const {
  return Copiar("110192", id, log_evento, log_retorno, salvar_como);
}

std::string TkmrNFeEventos::GerarXMLDestinatarioManifestacaoTransferenciaCredito(Texto id, Texto log_evento,
                                                                                 Texto log_retorno,
                                                                                 Texto salvar_como) const {
  return Copiar("212110", id, log_evento, log_retorno, salvar_como);
}

std::string TkmrNFeEventos::GerarXMLDestinatarioManifestacaoTransfCBS(Texto id, Texto log_evento, Texto log_retorno,
                                                                      Texto salvar_como) const {
  return Copiar("212120", id, log_evento, log_retorno, salvar_como);
}

std::string TkmrNFeEventos::GerarXMLDestinatarioPerecimentoPerca(Texto id, Texto log_evento, Texto log_retorno,
                                                                 Texto salvar_como) const {
  return Copiar("112130", id, log_evento, log_retorno, salvar_como);
}

std::string TkmrNFeEventos::GerarXMLDestinatarioPerecimentoTransporte(Texto id, Texto log_evento, Texto log_retorno,
                                                                      Texto salvar_como) const {
  return Copiar("211124", id, log_evento, log_retorno, salvar_como);
}

std::string TkmrNFeEventos::GerarXMLEPECDestinatario(Texto id, Texto log_evento, Texto log_retorno,
                                                     Texto salvar_como) const {
  return Copiar("110140", id, log_evento, log_retorno, salvar_como);
}

std::string TkmrNFeEventos::GerarXMLManifestoDestinatario(Texto id, Texto log_evento, Texto log_retorno,
                                                          Texto salvar_como) const {
  return Copiar("210200", id, log_evento, log_retorno, salvar_como);
}

std::string TkmrNFeEventos::GerarXMLDestinatarioCancelamentoConciliacaoFinanceira(Texto id, Texto log_evento,
                                                                                  Texto log_retorno,
                                                                                  Texto salvar_como) const {
  return Copiar("110751", id, log_evento, log_retorno, salvar_como);
}

std::string TkmrNFeEventos::GerarXMLDestinatarioCancelamentoDeEvento(Texto id, Texto log_evento, Texto log_retorno,
                                                                     Texto salvar_como) const {
  return Copiar("110001", id, log_evento, log_retorno, salvar_como);
}

}  // namespace kmr::nfe
