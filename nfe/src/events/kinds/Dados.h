#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "nfe/src/common/kmrNFeType.h"

namespace kmr::nfe::eventos {

// The values of one item, in the order of its group's fields.
using Item = std::vector<std::string>;

struct Pagamento {
  std::string_view indPag, tPag, xPag, vPag, dPag, CNPJPag, UFPag, CNPJIF, tBand, cAut, CNPJReceb, UFReceb;
};

// What a caller gave for one event, unchecked and unescaped. Each kind reads the fields that it has. It only views the
// caller's texts.
struct Dados {
  std::string_view id_lote;
  std::string_view chave;
  std::string_view orgao;
  std::string_view orgao_autor;
  std::string_view data_hora;
  std::string_view fuso;
  int sequencia = 1;
  std::string_view versao_aplicativo;
  std::string_view tp_autor;
  std::string_view protocolo;
  std::string_view texto;  // the correction, or the justification

  std::string_view cnpj_cpf_autorizado;
  std::string_view tp_autorizacao;

  std::string_view data_hora_entrega;  // or of the attempt
  std::string_view documento_recebedor;
  std::string_view nome_recebedor;
  std::string_view tentativa;
  std::string_view tp_motivo;
  std::string_view latitude;
  std::string_view longitude;
  std::string_view imagem;

  Pagamento pagamento;
  const TkmrAdicionaPedidoProrrogacao* prorrogacao = nullptr;

  std::string_view ind_aceitacao;
  std::string_view data_prevista;
  std::string_view tp_evento_cancelado;
  std::vector<Item> itens;

  std::string_view id_pedido;
  std::string_view stat_prazo;
  Item cancelamento;  // the decision on it, the reason and any further text

  // The builder fills these two, for the kinds that do not take them from the caller.
  std::string_view tp_evento;
  std::string_view autor;  // a CNPJ or CPF
};

using Campo = std::string_view Dados::*;

}  // namespace kmr::nfe::eventos
