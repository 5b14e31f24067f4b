#pragma once

// Boletos as HTML pages. The members are named as the fields of the printed form are.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backends/boleto/Codes.h"

namespace kmr::boleto {

// Its texts are escaped for the page, but for the two that are marked as HTML.
struct TDocumentoCobranca {
  std::string NumeroDocumento;
  std::string NossoNumero;
  std::string TipoDocumentoCobranca;
  std::string NomeSacado;
  std::string CPFSacado;
  std::string CNPJSacado;
  std::string EnderecoSacado;
  std::string CidadeSacado;
  std::string EstadoSacado;
  std::string CepSacado;
  platform::TDateTime DataDocumento = 0;
  platform::TDateTime DataVencimento = 0;
  platform::TDateTime DataProcessamento = 0;
  Cents ValorDocumento = 0;
  double PercentualJurosDiaAtraso = 0;
  double PercentualMultaAtraso = 0;
  std::string Demonstrativo;                                   // HTML, on the payer's receipt
  std::string InstrucoesCaixa;                                 // HTML, on the bank's slip
  std::vector<std::pair<std::string, std::string>> MeusDados;  // names and values for a custom receipt
};

// What stands above the bank's slip.
enum class TLayoutBoleto {
  Padrao,                     // a receipt with room for a long statement
  PadraoReciboPersonalizado,  // the caller's HTML
  CarnetReciboTopo,           // a short receipt
};

struct TPadroesBoleto {
  TLayoutBoleto Layout = TLayoutBoleto::Padrao;
  std::string LayoutReciboHtml;  // "<#Name>" stands for the value of that name in MeusDados
  std::string ArquivoLogotipo;   // the address of an image; optional

  // The address, ending in "/", of a folder with "barra.png" and "espaco.png", for mail readers that show no SVG.
  // Without it the page draws the bars itself.
  std::string CaminhoImagensCodigoBarras;
};

// Opens a page in the user's browser. Throws EProcessError when there is none.
void OpenInBrowser(std::string_view html);

// The issuer's account and the documents drawn on it.
class TContaCorrente {
 public:
  std::string CodigoBanco;
  std::string CodigoCarteira;
  std::string CodigoAgencia;
  std::string NumeroContaCorrente;
  std::string NomeCedente;
  TPadroesBoleto PadroesBoleto;
  std::vector<TDocumentoCobranca> DocumentosCobranca;
  std::function<void(std::string_view html)> Viewer = OpenInBrowser;

  // The page of one document. It declares iso-8859-1, so whoever sends it either converts it or changes that. Throws
  // BoletoError for a bad index, and like BarCodeDigits.
  std::string GeraHTMLBoleto(std::size_t index) const;

  // Hands the viewer a page with every document, which without `preview` starts printing at once.
  void ImprimeBoletos(bool preview) const;
};

}  // namespace kmr::boleto
