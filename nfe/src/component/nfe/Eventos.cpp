#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/utils/Conversoes.h"
#include "nfe/src/component/kmrNFe.h"
#include "nfe/src/events/kmrNFeEventos.h"

namespace kmr::nfe {

// Where an event goes, and how its failure is told.
struct TFrenteDeEvento {
  enum class Destino { kEstado, kNacional, kSvcRs, kNacionalPorSvcRs };

  Destino destino = Destino::kEstado;
  std::string_view falha;  // empty lets a failure pass as it is
};

namespace {

using enum TFrenteDeEvento::Destino;

constexpr TFrenteDeEvento kCancelamento{kEstado, ""};
constexpr TFrenteDeEvento kManifestacao{kNacional, ""};
constexpr TFrenteDeEvento kCCe{kEstado, "Erro ao enviar CCe: "};
constexpr TFrenteDeEvento kEpec{kNacional, "Erro ao enviar EPEC: "};
constexpr TFrenteDeEvento kProrrogacao{kEstado, "Erro ao enviar o Pedido de Prorrogação: "};
constexpr TFrenteDeEvento kCancProrrogacao{kEstado, "Erro ao enviar o cancelamento do Pedido de Prorrogação: "};
constexpr TFrenteDeEvento kAtor{kNacional, "Erro ao enviar o Ator Interessado: "};
constexpr TFrenteDeEvento kComprovante{kNacional, "Erro ao enviar o Comprovante Entrega: "};
constexpr TFrenteDeEvento kCancComprovante{kNacional, "Erro ao enviar o Cancelamento do Comprovante Entrega: "};
constexpr TFrenteDeEvento kInsucesso{kNacionalPorSvcRs, "Erro ao enviar o Insucesso na Entrega: "};
constexpr TFrenteDeEvento kCancInsucesso{kNacionalPorSvcRs, "Erro ao enviar o Cancelamento do Insucesso na Entrega: "};
constexpr TFrenteDeEvento kConciliacao{kNacionalPorSvcRs, "Erro ao enviar a Conciliação Financeira: "};
constexpr TFrenteDeEvento kConciliacaoXml{kNacionalPorSvcRs, "Erro ao enviar a Conciliação financeira: "};
constexpr TFrenteDeEvento kCancConciliacao{kNacionalPorSvcRs,
                                           "Erro ao enviar o Cancelamento da Conciliação Financeira: "};
constexpr TFrenteDeEvento kCancConciliacaoXml{kNacionalPorSvcRs, "Erro ao cancelar a Conciliação financeira: "};
constexpr TFrenteDeEvento kPorDataSet{kSvcRs, "Erro ao enviar evento genérico DataSet: "};
constexpr TFrenteDeEvento kPorTx2{kSvcRs, "Erro ao enviar evento genérico TX2: "};

}  // namespace

// The push also undoes the destination of the event before.
TkmrNFeEventos& TkmrNFe::Eventos() {
  PushConfigToEvents();
  return GetNFeEventos();
}

TkmrNFeEventos& TkmrNFe::EventosConferidos() {
  PushConfigToEvents();
  return GetNFeEventosConferido();
}

std::string TkmrNFe::Enviar(const TFrenteDeEvento& frente, const std::function<std::string(TkmrNFeEventos&)>& envio) {
  const auto enviar = [&] {
    TkmrNFeEventos& eventos = EventosConferidos();
    if (frente.destino == kSvcRs || frente.destino == kNacionalPorSvcRs) eventos.ConfigurarWsEventosReforma();
    if (frente.destino == kNacional || frente.destino == kNacionalPorSvcRs) eventos.ConfigurarWsNacional();
    return envio(eventos);
  };
  return frente.falha.empty() ? enviar() : FalhandoComo<EkmrNFeException>(frente.falha, enviar);
}

// --- Correction letter, cancellation and manifestation

std::string TkmrNFe::MontarXmlCCe(Texto chave, Texto texto_correcao, Texto data_hora, Texto orgao, int sequencia,
                                  Texto fuso) {
  return Eventos().MontarXmlCCe(chave, texto_correcao, data_hora, orgao, sequencia, fuso);
}

std::string TkmrNFe::AssinarCCe(Texto xml_cce) { return Eventos().AssinarCCe(xml_cce); }

std::string TkmrNFe::EnviarCCe(Texto chave, Texto texto_correcao, Texto data_hora, Texto orgao, Texto id_lote,
                               int sequencia, Texto fuso) {
  const std::string texto = vornalt::TkmrVornaltUtils::DynamicRemoveAccents(texto_correcao, CaracteresRemoverAcentos);
  return Enviar(kCCe, [&](TkmrNFeEventos& eventos) {
    return eventos.EnviarCCe(chave, texto, data_hora, orgao, id_lote, sequencia, fuso);
  });
}

std::string TkmrNFe::EnviarCCe(Texto id_lote, Texto xml) {
  return Enviar(kCCe, [&](TkmrNFeEventos& eventos) { return eventos.EnviarCCe(id_lote, xml); });
}

std::string TkmrNFe::CancelarNFeEvento(Texto chave, Texto protocolo, Texto justificativa, Texto data_hora,
                                       int sequencia, Texto fuso, Texto id_lote) {
  return Enviar(kCancelamento, [&](TkmrNFeEventos& eventos) {
    return eventos.CancelarNFeEvento(id_lote, chave, protocolo, PrepararTexto(justificativa), data_hora, sequencia,
                                     fuso);
  });
}

std::string TkmrNFe::EnviarManifestacaoDestinatario(int tipo, Texto chave, Texto cnpj_cpf, Texto justificativa,
                                                    Texto data_hora, int sequencia, Texto fuso, Texto /*orgao*/) {
  return Enviar(kManifestacao, [&](TkmrNFeEventos& eventos) {
    return eventos.ManifestacaoDestinatario(tipo, chave, cnpj_cpf, PrepararTexto(justificativa), data_hora, fuso,
                                            sequencia);
  });
}

// --- EPEC

std::string TkmrNFe::MontarEPEC(Texto id_lote, Texto xml_envio, Texto data_hora, Texto fuso) {
  return Eventos().MontarXmlEPEC(id_lote, xml_envio, data_hora, fuso);
}

std::string TkmrNFe::AssinarEPEC(Texto xml_epec) { return EventosConferidos().AssinarEPEC(xml_epec); }

std::string TkmrNFe::EnviarEPEC(Texto xml_epec_assinado) {
  return Enviar(kEpec, [&](TkmrNFeEventos& eventos) { return eventos.EnviarEPEC(xml_epec_assinado); });
}

// --- Deadline extension

void TkmrNFe::AdicionarItens(Texto num_itens, Texto qtde_itens) {
  GetNFeEventos().ItensQuantidade.AdicionarItens(num_itens, qtde_itens);
}

std::string TkmrNFe::EnviarPedidoProrrogacao(Texto id_lote, Texto chave, Texto protocolo, Texto data_hora, Texto orgao,
                                             TTipoPedidoProrrogacao tp_evento, int sequencia, Texto fuso) {
  return Enviar(kProrrogacao, [&](TkmrNFeEventos& eventos) {
    std::string resposta = eventos.EnviarPedidoProrrogacao(id_lote, chave, protocolo, data_hora, orgao,
                                                           TipoPedidoProrrogacaoToStr(tp_evento), sequencia, fuso);
    eventos.ItensQuantidade.LimparLista();
    return resposta;
  });
}

std::string TkmrNFe::EnviarPedidoProrrogacao(Texto id_lote, Texto xml) {
  return Enviar(kProrrogacao, [&](TkmrNFeEventos& eventos) { return eventos.EnviarPedidoProrrogacao(id_lote, xml); });
}

std::string TkmrNFe::CancelarPedidoProrrogacao(Texto id_lote, Texto chave, Texto protocolo, Texto data_hora,
                                               TTipoCancelamentoPedidoProrrogacao tp_evento, int sequencia,
                                               Texto fuso) {
  return Enviar(kCancProrrogacao, [&](TkmrNFeEventos& eventos) {
    return eventos.CancelarPedidoProrrogacao(id_lote, chave, protocolo, data_hora,
                                             TipoCancelamentoPedidoProrrogacaoToStr(tp_evento), sequencia, fuso);
  });
}

// --- Delivery, transport and payment

std::string TkmrNFe::EnviarAtorInteressado(Texto chave, Texto orgao, Texto data_hora, Texto id_lote, Texto orgao_autor,
                                           Texto cnpj_cpf_autorizado, Texto versao_aplicativo, int sequencia,
                                           TTipoAutor tp_autor, TTipoAutorizacao tp_autorizacao, Texto fuso) {
  return Enviar(kAtor, [&](TkmrNFeEventos& eventos) {
    return eventos.EnviarAtorInteressado(chave, orgao, data_hora, id_lote, orgao_autor, cnpj_cpf_autorizado,
                                         TipoAutorToStr(tp_autor), TipoAutorizacaoToStr(tp_autorizacao),
                                         versao_aplicativo, sequencia, fuso);
  });
}

std::string TkmrNFe::EnviarAtorInteressado(Texto id_lote, Texto xml) {
  return Enviar(kAtor, [&](TkmrNFeEventos& eventos) { return eventos.EnviarAtorInteressado(id_lote, xml); });
}

std::string TkmrNFe::EnviarComprovanteEntrega(Texto chave, Texto orgao, Texto data_hora, Texto id_lote,
                                              Texto orgao_autor, Texto data_hora_entrega, Texto versao_aplicativo,
                                              Texto fuso, Texto documento_recebedor, Texto nome_recebedor,
                                              Texto latitude, Texto longitude, Texto imagem, int sequencia,
                                              TTipoAutorEntrega tp_autor) {
  return Enviar(kComprovante, [&](TkmrNFeEventos& eventos) {
    return eventos.EnviarComprovanteEntrega(chave, orgao, data_hora, id_lote, orgao_autor, data_hora_entrega,
                                            versao_aplicativo, TipoEmissaoToStr(tp_autor), fuso, documento_recebedor,
                                            nome_recebedor, latitude, longitude, imagem, sequencia);
  });
}

std::string TkmrNFe::EnviarComprovanteEntrega(Texto id_lote, Texto xml) {
  return Enviar(kComprovante, [&](TkmrNFeEventos& eventos) { return eventos.EnviarComprovanteEntrega(id_lote, xml); });
}

std::string TkmrNFe::CancelarComprovanteEntrega(Texto id_lote, Texto chave, Texto protocolo, Texto orgao,
                                                Texto orgao_autor, Texto versao_aplicativo, Texto data_hora, Texto fuso,
                                                int sequencia, TTipoAutorEntrega tp_autor) {
  return Enviar(kCancComprovante, [&](TkmrNFeEventos& eventos) {
    return eventos.CancelarComprovanteEntrega(id_lote, chave, protocolo, orgao, data_hora, orgao_autor,
                                              versao_aplicativo, TipoEmissaoToStr(tp_autor), fuso, sequencia);
  });
}

std::string TkmrNFe::CancelarComprovanteEntrega(Texto id_lote, Texto xml) {
  return Enviar(kCancComprovante,
                [&](TkmrNFeEventos& eventos) { return eventos.CancelarComprovanteEntrega(id_lote, xml); });
}

std::string TkmrNFe::EnviarInsucessoEntrega(Texto chave, Texto orgao, Texto data_hora, Texto id_lote, Texto orgao_autor,
                                            Texto data_hora_tentativa, Texto versao_aplicativo, Texto fuso,
                                            Texto tentativa, Texto latitude, Texto longitude, Texto imagem,
                                            Texto justificativa, int sequencia, TTipoMotivo tp_motivo) {
  return Enviar(kInsucesso, [&](TkmrNFeEventos& eventos) {
    return eventos.EnviarInsucessoEntrega(chave, orgao, data_hora, id_lote, orgao_autor, data_hora_tentativa,
                                          versao_aplicativo, fuso, tentativa, latitude, longitude, imagem,
                                          TipoMotivoToStr(tp_motivo), justificativa, sequencia);
  });
}

std::string TkmrNFe::EnviarInsucessoEntrega(Texto id_lote, Texto xml) {
  return Enviar(kInsucesso, [&](TkmrNFeEventos& eventos) { return eventos.EnviarInsucessoEntrega(id_lote, xml); });
}

std::string TkmrNFe::CancelarInsucessoEntrega(Texto id_lote, Texto chave, Texto protocolo, Texto orgao,
                                              Texto orgao_autor, Texto versao_aplicativo, Texto data_hora, Texto fuso,
                                              int sequencia) {
  return Enviar(kCancInsucesso, [&](TkmrNFeEventos& eventos) {
    return eventos.CancelarInsucessoEntrega(id_lote, chave, protocolo, orgao, orgao_autor, versao_aplicativo, data_hora,
                                            fuso, sequencia);
  });
}

std::string TkmrNFe::CancelarInsucessoEntrega(Texto id_lote, Texto xml) {
  return Enviar(kCancInsucesso,
                [&](TkmrNFeEventos& eventos) { return eventos.CancelarInsucessoEntrega(id_lote, xml); });
}

std::string TkmrNFe::EnviarConciliacaoFinanceira(Texto chave, Texto orgao, Texto versao_aplicativo, Texto data_hora,
                                                 Texto id_lote, Texto fuso, int sequencia, Texto indicador_pagamento,
                                                 Texto tipo_pagamento, Texto descricao_pagamento, Texto valor_pagamento,
                                                 Texto data_pagamento, Texto cnpj_pagamento, Texto uf_pagamento,
                                                 Texto cnpj_instituicao, Texto bandeira, Texto numero_autorizacao,
                                                 Texto cnpj_recebedor, Texto uf_recebedor) {
  return Enviar(kConciliacao, [&](TkmrNFeEventos& eventos) {
    return eventos.EnviarConciliacaoFinanceira(
        chave, orgao, versao_aplicativo, data_hora, id_lote, fuso, sequencia, indicador_pagamento, tipo_pagamento,
        descricao_pagamento, valor_pagamento, data_pagamento, cnpj_pagamento, uf_pagamento, cnpj_instituicao, bandeira,
        numero_autorizacao, cnpj_recebedor, uf_recebedor);
  });
}

std::string TkmrNFe::EnviarConciliacaoFinanceira(Texto id_lote, Texto xml) {
  return Enviar(kConciliacaoXml,
                [&](TkmrNFeEventos& eventos) { return eventos.EnviarConciliacaoFinanceira(id_lote, xml); });
}

std::string TkmrNFe::CancelarConciliacaoFinanceira(Texto chave, Texto orgao, Texto versao_aplicativo, Texto data_hora,
                                                   Texto id_lote, Texto fuso, int sequencia, Texto protocolo) {
  return Enviar(kCancConciliacao, [&](TkmrNFeEventos& eventos) {
    return eventos.CancelarConciliacaoFinanceira(chave, orgao, versao_aplicativo, data_hora, id_lote, fuso, sequencia,
                                                 protocolo);
  });
}

std::string TkmrNFe::CancelarConciliacaoFinanceira(Texto id_lote, Texto xml) {
  return Enviar(kCancConciliacaoXml,
                [&](TkmrNFeEventos& eventos) { return eventos.CancelarConciliacaoFinanceira(id_lote, xml); });
}

// --- The tax reform

std::string TkmrNFe::EnviarEventosDataSet(platform::DataSet* dataset) {
  return Enviar(kPorDataSet, [&](TkmrNFeEventos& eventos) { return eventos.EnviarEventosDataSet(dataset); });
}

std::string TkmrNFe::EnviarEventosTX2(Texto evento_tx2) {
  return Enviar(kPorTx2, [&](TkmrNFeEventos& eventos) { return eventos.EnviarEventosTX2(evento_tx2); });
}

}  // namespace kmr::nfe
