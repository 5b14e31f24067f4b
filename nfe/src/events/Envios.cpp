// The named senders of the older kinds. They only put names to their arguments.

#include "nfe/src/events/kinds/Dados.h"
#include "nfe/src/events/kmrNFeEventos.h"

namespace kmr::nfe {

using namespace eventos;
using platform::StringList;

std::string TkmrNFeEventos::MontarXmlCCe(Texto chave, Texto texto_correcao, Texto data_hora, Texto orgao, int sequencia,
                                         Texto fuso) {
  return Montar("110110", {.chave = chave,
                           .orgao = orgao,
                           .data_hora = data_hora,
                           .fuso = fuso,
                           .sequencia = sequencia,
                           .texto = texto_correcao});
}

std::string TkmrNFeEventos::EnviarCCe(Texto chave, Texto texto_correcao, Texto data_hora, Texto orgao, Texto id_lote,
                                      int sequencia, Texto fuso) {
  return Enviar("110110", {.id_lote = id_lote,
                           .chave = chave,
                           .orgao = orgao,
                           .data_hora = data_hora,
                           .fuso = fuso,
                           .sequencia = sequencia,
                           .texto = texto_correcao});
}

std::string TkmrNFeEventos::EnviarPedidoProrrogacao(Texto id_lote, Texto chave, Texto protocolo, Texto data_hora,
                                                    Texto orgao, Texto tp_evento, int sequencia, Texto fuso) {
  return Enviar("111500", {.id_lote = id_lote,
                           .chave = chave,
                           .orgao = orgao,
                           .data_hora = data_hora,
                           .fuso = fuso,
                           .sequencia = sequencia,
                           .protocolo = protocolo,
                           .prorrogacao = &ItensQuantidade,
                           .tp_evento = tp_evento});
}

std::string TkmrNFeEventos::EnviarEventoFisco(Texto id_lote, Texto chave, Texto id_pedido, Texto stat_prazo,
                                              const StringList& num_itens, const StringList& stat_pedido,
                                              const StringList& /*resp_pedido*/, const StringList& just_status,
                                              const StringList& just_sta_outra, Texto /*resp_canc_pedido*/,
                                              Texto stat_canc_pedido, Texto just_status_resp, Texto just_outra,
                                              Texto data_hora, Texto orgao, Texto tp_evento, int sequencia,
                                              Texto fuso) {
  VerificarParametro(stat_pedido.Count() != num_itens.Count() || just_status.Count() != num_itens.Count(),
                     "Cada item do pedido deve ter um statPedido e um justStatus.");
  std::vector<Item> itens;
  itens.reserve(num_itens.Count());
  for (int i = 0; i < num_itens.Count(); ++i) {
    itens.push_back(
        {num_itens[i], stat_pedido[i], just_status[i], i < just_sta_outra.Count() ? just_sta_outra[i] : ""});
  }
  return Enviar("411500", {.id_lote = id_lote,
                           .chave = chave,
                           .orgao = orgao,
                           .data_hora = data_hora,
                           .fuso = fuso,
                           .sequencia = sequencia,
                           .itens = std::move(itens),
                           .id_pedido = id_pedido,
                           .stat_prazo = stat_prazo,
                           .cancelamento = {std::string(stat_canc_pedido), std::string(just_status_resp),
                                            std::string(just_outra)},
                           .tp_evento = tp_evento});
}

std::string TkmrNFeEventos::EnviarAtorInteressado(Texto chave, Texto orgao, Texto data_hora, Texto id_lote,
                                                  Texto orgao_autor, Texto cnpj_cpf_autorizado, Texto tp_autor,
                                                  Texto tp_autorizacao, Texto versao_aplicativo, int sequencia,
                                                  Texto fuso) {
  return Enviar("110150", {.id_lote = id_lote,
                           .chave = chave,
                           .orgao = orgao,
                           .orgao_autor = orgao_autor,
                           .data_hora = data_hora,
                           .fuso = fuso,
                           .sequencia = sequencia,
                           .versao_aplicativo = versao_aplicativo,
                           .tp_autor = tp_autor,
                           .cnpj_cpf_autorizado = cnpj_cpf_autorizado,
                           .tp_autorizacao = tp_autorizacao});
}

std::string TkmrNFeEventos::EnviarComprovanteEntrega(Texto chave, Texto orgao, Texto data_hora, Texto id_lote,
                                                     Texto orgao_autor, Texto data_hora_entrega,
                                                     Texto versao_aplicativo, Texto tp_autor, Texto fuso,
                                                     Texto documento_recebedor, Texto nome_recebedor, Texto latitude,
                                                     Texto longitude, Texto imagem, int sequencia) {
  return Enviar("110130", {.id_lote = id_lote,
                           .chave = chave,
                           .orgao = orgao,
                           .orgao_autor = orgao_autor,
                           .data_hora = data_hora,
                           .fuso = fuso,
                           .sequencia = sequencia,
                           .versao_aplicativo = versao_aplicativo,
                           .tp_autor = tp_autor,
                           .data_hora_entrega = data_hora_entrega,
                           .documento_recebedor = documento_recebedor,
                           .nome_recebedor = nome_recebedor,
                           .latitude = latitude,
                           .longitude = longitude,
                           .imagem = imagem});
}

std::string TkmrNFeEventos::CancelarComprovanteEntrega(Texto id_lote, Texto chave, Texto protocolo, Texto orgao,
                                                       Texto data_hora, Texto orgao_autor, Texto versao_aplicativo,
                                                       Texto tp_autor, Texto fuso, int sequencia) {
  return Enviar("110131", {.id_lote = id_lote,
                           .chave = chave,
                           .orgao = orgao,
                           .orgao_autor = orgao_autor,
                           .data_hora = data_hora,
                           .fuso = fuso,
                           .sequencia = sequencia,
                           .versao_aplicativo = versao_aplicativo,
                           .tp_autor = tp_autor,
                           .protocolo = protocolo});
}

std::string TkmrNFeEventos::EnviarInsucessoEntrega(Texto chave, Texto orgao, Texto data_hora, Texto id_lote,
                                                   Texto orgao_autor, Texto data_hora_tentativa,
                                                   Texto versao_aplicativo, Texto fuso, Texto tentativa, Texto latitude,
                                                   Texto longitude, Texto imagem, Texto tp_motivo, Texto justificativa,
                                                   int sequencia) {
  return Enviar("110192", {.id_lote = id_lote,
                           .chave = chave,
                           .orgao = orgao,
                           .orgao_autor = orgao_autor,
                           .data_hora = data_hora,
                           .fuso = fuso,
                           .sequencia = sequencia,
                           .versao_aplicativo = versao_aplicativo,
                           .texto = justificativa,
                           .data_hora_entrega = data_hora_tentativa,
                           .tentativa = tentativa,
                           .tp_motivo = tp_motivo,
                           .latitude = latitude,
                           .longitude = longitude,
                           .imagem = imagem});
}

std::string TkmrNFeEventos::CancelarInsucessoEntrega(Texto id_lote, Texto chave, Texto protocolo, Texto orgao,
                                                     Texto orgao_autor, Texto versao_aplicativo, Texto data_hora,
                                                     Texto fuso, int sequencia) {
  return Enviar("110193", {.id_lote = id_lote,
                           .chave = chave,
                           .orgao = orgao,
                           .orgao_autor = orgao_autor,
                           .data_hora = data_hora,
                           .fuso = fuso,
                           .sequencia = sequencia,
                           .versao_aplicativo = versao_aplicativo,
                           .protocolo = protocolo});
}

std::string TkmrNFeEventos::EnviarConciliacaoFinanceira(
    Texto chave, Texto orgao, Texto versao_aplicativo, Texto data_hora, Texto id_lote, Texto fuso, int sequencia,
    Texto indicador_pagamento, Texto tipo_pagamento, Texto descricao_pagamento, Texto valor_pagamento,
    Texto data_pagamento, Texto cnpj_pagamento, Texto uf_pagamento, Texto cnpj_instituicao, Texto bandeira,
    Texto numero_autorizacao, Texto cnpj_recebedor, Texto uf_recebedor) {
  const Pagamento pagamento{.indPag = indicador_pagamento,
                            .tPag = tipo_pagamento,
                            .xPag = descricao_pagamento,
                            .vPag = valor_pagamento,
                            .dPag = data_pagamento,
                            .CNPJPag = cnpj_pagamento,
                            .UFPag = uf_pagamento,
                            .CNPJIF = cnpj_instituicao,
                            .tBand = bandeira,
                            .cAut = numero_autorizacao,
                            .CNPJReceb = cnpj_recebedor,
                            .UFReceb = uf_recebedor};
  return Enviar("110750", {.id_lote = id_lote,
                           .chave = chave,
                           .orgao = orgao,
                           .data_hora = data_hora,
                           .fuso = fuso,
                           .sequencia = sequencia,
                           .versao_aplicativo = versao_aplicativo,
                           .pagamento = pagamento});
}

std::string TkmrNFeEventos::CancelarConciliacaoFinanceira(Texto chave, Texto orgao, Texto versao_aplicativo,
                                                          Texto data_hora, Texto id_lote, Texto fuso, int sequencia,
                                                          Texto protocolo) {
  return Enviar("110751", {.id_lote = id_lote,
                           .chave = chave,
                           .orgao = orgao,
                           .data_hora = data_hora,
                           .fuso = fuso,
                           .sequencia = sequencia,
                           .versao_aplicativo = versao_aplicativo,
                           .protocolo = protocolo});
}

}  // namespace kmr::nfe
