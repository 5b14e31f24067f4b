#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "backends/boleto/ContaCorrente.h"

namespace kmr::service {

enum class TBoletoType { btDemonstrativo, btNfs, btCarne };

struct TCobranca {
  std::string_view num_doc;
  std::string_view cod_sacado;
  std::string_view sacado;
  std::string_view cnpj_cpf;  // a CPF when it has fewer than 12 characters
  std::string_view ie_rg;
  std::string_view endereco;
  std::string_view cidade;
  std::string_view uf;
  std::string_view cep;
  std::string_view fone;
  std::string_view demonstrativo;  // HTML
  std::string_view inst_caixa;     // HTML
  std::string_view tp_doc;
  platform::TDateTime dt_doc = 0;
  platform::TDateTime dt_vcto = 0;
  boleto::Cents valor = 0;
  double juros_dia = 0;  // both per cent
  double multa = 0;
};

// Fills the boleto component and chooses its layout.
class TBoleto {
 public:
  boleto::TContaCorrente ContaCorrente;

  void SetupEmitente(std::string_view agencia, std::string_view conta, std::string_view arq_logotipo,
                     std::string_view arq_cod_barras);
  void Clear() { ContaCorrente.DocumentosCobranca.clear(); }
  void AddCobranca(const TCobranca& cobranca);

  // Only btNfs uses the receipt's HTML. Both throw boleto::BoletoError.
  std::string GeraHTML(TBoletoType type, std::size_t index, std::string_view layout_recibo_html = {});
  void PrintBoleto(TBoletoType type, bool preview, std::string_view layout_recibo_html = {});

 private:
  void AplicarLayout(TBoletoType type, std::string_view layout_recibo_html);
};

}  // namespace kmr::service
