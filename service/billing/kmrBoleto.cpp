/*
 * Fills in an account with its issuer's data and its charges, then has it render them as payment
 * slips. Everything gathers in ContaCorrente, one document for each charge, and both ways out,
 * HTML and print, set the layout there just before they use it. The issuer and the charges must
 * therefore be in place before either is called.
 */
#include "service/billing/kmrBoleto.h"

#include "platform/runtime/Text.h"

namespace kmr::service {

using namespace platform;

void TBoleto::SetupEmitente(std::string_view agencia, std::string_view conta, std::string_view arq_logotipo,
                            std::string_view arq_cod_barras) {
  ContaCorrente.CodigoAgencia = agencia;
  ContaCorrente.NumeroContaCorrente = conta;
  ContaCorrente.PadroesBoleto.ArquivoLogotipo = arq_logotipo;
  ContaCorrente.PadroesBoleto.CaminhoImagensCodigoBarras = arq_cod_barras;
}

// The length of the number decides its field: the 11 digits of a CPF fall below 12, the 14 of a
// CNPJ do not. Punctuation adds to the length, so the split holds for bare digits.
void TBoleto::AddCobranca(const TCobranca& cobranca) {
  boleto::TDocumentoCobranca& documento = ContaCorrente.DocumentosCobranca.emplace_back();
  documento.NumeroDocumento = documento.NossoNumero = cobranca.num_doc;
  documento.TipoDocumentoCobranca = cobranca.tp_doc;
  documento.NomeSacado = AnsiUpperCase(cobranca.sacado);
  (Length(cobranca.cnpj_cpf) < 12 ? documento.CPFSacado : documento.CNPJSacado) = cobranca.cnpj_cpf;
  documento.EnderecoSacado = AnsiUpperCase(cobranca.endereco);
  documento.CidadeSacado = AnsiUpperCase(cobranca.cidade);
  documento.EstadoSacado = AnsiUpperCase(cobranca.uf);
  documento.CepSacado = cobranca.cep;
  documento.DataDocumento = documento.DataProcessamento = cobranca.dt_doc;
  documento.DataVencimento = cobranca.dt_vcto;
  documento.ValorDocumento = cobranca.valor;
  documento.PercentualJurosDiaAtraso = cobranca.juros_dia;
  documento.PercentualMultaAtraso = cobranca.multa;
  documento.Demonstrativo = cobranca.demonstrativo;
  documento.InstrucoesCaixa = cobranca.inst_caixa;
  documento.MeusDados.emplace_back("TelefoneSacado", cobranca.fone);
  documento.MeusDados.emplace_back("IESacado", cobranca.ie_rg);
  documento.MeusDados.emplace_back("CodSacado", cobranca.cod_sacado);
}

std::string TBoleto::GeraHTML(TBoletoType type, std::size_t index, std::string_view layout_recibo_html) {
  AplicarLayout(type, layout_recibo_html);
  return ContaCorrente.GeraHTMLBoleto(index);
}

void TBoleto::PrintBoleto(TBoletoType type, bool preview, std::string_view layout_recibo_html) {
  AplicarLayout(type, layout_recibo_html);
  ContaCorrente.ImprimeBoletos(preview);
}

void TBoleto::AplicarLayout(TBoletoType type, std::string_view layout_recibo_html) {
  using enum boleto::TLayoutBoleto;
  // The value of `type` is the index itself, so the rows must keep the order of TBoletoType: value
  // 1 picks PadraoReciboPersonalizado, and a new type needs its row in the same position.
  constexpr boleto::TLayoutBoleto kLayoutPorTipo[] = {Padrao, PadraoReciboPersonalizado, CarnetReciboTopo};
  ContaCorrente.PadroesBoleto.Layout = kLayoutPorTipo[static_cast<std::size_t>(type)];
  // Replaced on every call, so the receipt of an earlier call does not linger.
  ContaCorrente.PadroesBoleto.LayoutReciboHtml = layout_recibo_html;
}

}  // namespace kmr::service
