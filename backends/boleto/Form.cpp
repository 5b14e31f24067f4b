#include "backends/boleto/Form.h"

#include <algorithm>

#include "platform/barcode/Barcode.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::boleto {

using namespace platform;

namespace {

constexpr std::string_view kPage = R"(<!DOCTYPE html>
<html lang="pt-BR">
<head>
<meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1">
<title>Boleto</title>
<style>
body { margin: 16px; background: #fff; color: #000; font: 12px Arial, "Liberation Sans", sans-serif }
.boleto { width: 680px; margin: 0 auto }
.boleto + .boleto { margin-top: 48px; break-before: page }
table { width: 100%%; border-collapse: collapse; table-layout: fixed }
td { border: 1px solid #000; padding: 1px 4px 2px; height: 26px; vertical-align: top; overflow-wrap: anywhere }
font { font-family: inherit }
small { display: block; font-size: 9px; font-weight: normal; text-align: left; margin-bottom: 2px }
.valor { text-align: right }
.destaque { text-align: right; font-weight: bold; background: #f0f0f0 }
.longo { height: 380px }
.topo { table-layout: auto; border-bottom: 2px solid #000 }
.topo td { border: 0; vertical-align: bottom; white-space: nowrap; font-size: 15px; font-weight: bold }
.topo img { max-width: 130px; max-height: 32px }
.topo .banco { width: 60px; border: solid #000; border-width: 0 2px; font-size: 20px; text-align: center }
.legenda { margin: 2px 0; font-size: 9px; text-align: right }
.corte { margin: 36px 0 18px; border-bottom: 1px dashed #000 }
.barras { padding-left: 19px; font-size: 0; white-space: nowrap }
</style>
</head>
<body>
%s</body>
</html>
)";

// A module is one pixel, which at 96 to the inch gives the code about the 103 by 13 mm that banks ask for.
constexpr int kBarHeight = 50;

std::string DrawnBars(const Barcode& code) {
  std::string path;
  for (const auto& [start, width] : code.bars) path += Format("M%d 0h%dv%dh-%1:dz", start, width, kBarHeight);
  return Format(R"(<svg width="%d" height="%d" shape-rendering="crispEdges"><path d="%s"/></svg>)", code.width,
                kBarHeight, path);
}

std::string BarsOfImages(const Barcode& code, std::string_view folder) {
  std::string html;
  const auto add = [&](std::string_view image, int width) {
    html += Format(R"(<img src="%s%s" width="%d" height="%d" alt="">)", EscapeMarkup(folder), image, width, kBarHeight);
  };
  int end = 0;
  for (const auto& [start, width] : code.bars) {
    if (start > end) add("espaco.png", start - end);
    add("barra.png", width);
    end = start + width;
  }
  return html;
}

// The grid has eight columns, of which the last two hold dates and amounts.
constexpr std::string_view kGrid = R"(<table><colgroup><col span="8"></colgroup>)";

std::string Cell(int columns, std::string_view label, std::string_view html, std::string_view attributes = {}) {
  return Format(R"(<td colspan="%d"%s><small>%s</small>%s</td>)", columns, attributes, label, html);
}

std::string Right(std::string_view label, std::string_view html = {}) {
  return Cell(2, label, html, R"( class="valor")");
}

std::string Highlighted(std::string_view label, std::string_view html) {
  return Cell(2, label, html, R"( class="destaque")");
}

template <class... Cells>
std::string Row(const Cells&... cells) {
  return Concat("<tr>", cells..., "</tr>\n");
}

// The texts that are not empty, escaped.
std::string Listed(std::initializer_list<std::string_view> texts) {
  std::vector<std::string_view> filled(texts);
  std::erase(filled, "");
  return EscapeMarkup(Join(filled, " - "));
}

class FormWriter {
 public:
  FormWriter(const TContaCorrente& account, const TDocumentoCobranca& document)
      : account_(account),
        patterns_(account.PadroesBoleto),
        document_(document),
        order_{.bank = account.CodigoBanco,
               .agency = account.CodigoAgencia,
               .account = account.NumeroContaCorrente,
               .wallet = account.CodigoCarteira,
               .our_number = document.NossoNumero,
               .due_date = document.DataVencimento,
               .amount = document.ValorDocumento},
        digits_(BarCodeDigits(order_)) {}

  std::string Write() const {
    return Concat("<div class=\"boleto\">\n", Heading(),
                  patterns_.Layout == TLayoutBoleto::PadraoReciboPersonalizado ? CustomReceipt() : Receipt(),
                  "<p class=\"legenda\">Autenticação mecânica - <b>Recibo do Pagador</b></p>\n",
                  "<p class=\"legenda corte\">Corte na linha pontilhada</p>\n", Heading(), Slip(),
                  "<p class=\"legenda\">Autenticação mecânica - <b>Ficha de Compensação</b></p>\n",
                  "<div class=\"barras\">", Bars(), "</div>\n</div>\n");
  }

 private:
  std::string Heading() const {
    const std::string logo = patterns_.ArquivoLogotipo.empty()
                                 ? "Boleto bancário"
                                 : Format(R"(<img src="%s" alt="">)", EscapeMarkup(patterns_.ArquivoLogotipo));
    return Format(
        R"(<table class="topo"><tr><td>%s</td><td class="banco">%s</td><td class="valor">%s</td></tr></table>)", logo,
        BankWithCheckDigit(order_), TypeableLine(digits_));
  }

  std::string Receipt() const {
    const std::string_view room = patterns_.Layout == TLayoutBoleto::Padrao ? R"( class="longo")" : "";
    return Concat(kGrid, Row(Issuer(4), IssuerAccount(), DueDate()), Row(Payer(4), OurNumber(), Amount()),
                  Row(Cell(8, "Demonstrativo", document_.Demonstrativo, room)), "</table>\n");
  }

  std::string CustomReceipt() const {
    static const Regex kPlaceholder(R"(<#(\w+)>)");
    return kPlaceholder.Replace(patterns_.LayoutReciboHtml, [this](const RegexMatch& placeholder) {
      for (const auto& [name, value] : document_.MeusDados) {
        if (SameText(name, placeholder[1])) return EscapeMarkup(value);
      }
      return std::string();
    });
  }

  std::string Slip() const {
    return Concat(
        kGrid, Row(Cell(6, "Local de pagamento", "Pagável em qualquer banco até o vencimento"), DueDate()),
        Row(Issuer(6), IssuerAccount()),
        Row(Cell(1, "Data do doc.", DateToStr(document_.DataDocumento)),
            Cell(2, "Número do documento", EscapeMarkup(document_.NumeroDocumento)),
            Cell(1, "Espécie doc.", EscapeMarkup(document_.TipoDocumentoCobranca)), Cell(1, "Aceite", "N"),
            Cell(1, "Processamento", DateToStr(document_.DataProcessamento)), OurNumber()),
        Row(Cell(1, "Uso do banco", ""), Cell(1, "Carteira", EscapeMarkup(account_.CodigoCarteira)),
            Cell(1, "Espécie", "R$"), Cell(2, "Quantidade", ""), Cell(1, "Valor", ""), Amount()),
        Row(Cell(6, "Instruções (texto de responsabilidade do beneficiário)", Instructions(), R"( rowspan="4")"),
            Right("(-) Desconto / Abatimento")),
        Row(Right("(+) Juros / Multa")), Row(Right("(+) Outros acréscimos")), Row(Right("(=) Valor cobrado")),
        Row(Payer(8)), "</table>\n");
  }

  std::string Issuer(int columns) const { return Cell(columns, "Beneficiário", EscapeMarkup(account_.NomeCedente)); }
  std::string OurNumber() const { return Right("Nosso número", OurNumberWithCheckDigit(order_)); }
  std::string DueDate() const { return Highlighted("Vencimento", DateToStr(document_.DataVencimento)); }

  std::string IssuerAccount() const {
    return Right("Agência / Código do beneficiário", EscapeMarkup(Concat(order_.agency, " / ", order_.account)));
  }

  std::string Amount() const {
    return Highlighted("(=) Valor do documento", FormatFloat("#,##0.00", static_cast<double>(order_.amount) / 100));
  }

  std::string Payer(int columns) const {
    const std::string cpf = document_.CPFSacado.empty() ? "" : "CPF " + document_.CPFSacado;
    const std::string cnpj = document_.CNPJSacado.empty() ? "" : "CNPJ " + document_.CNPJSacado;
    return Cell(columns, "Pagador",
                Concat(Listed({document_.NomeSacado, cpf, cnpj}), "<br>",
                       Listed({document_.EnderecoSacado, document_.CidadeSacado, document_.EstadoSacado,
                               document_.CepSacado})));
  }

  std::string Instructions() const {
    std::string html = document_.InstrucoesCaixa;
    if (document_.PercentualMultaAtraso > 0) {
      html += Format("<br>Após o vencimento, cobrar multa de %s%%.", FloatToStr(document_.PercentualMultaAtraso));
    }
    if (document_.PercentualJurosDiaAtraso > 0) {
      html += Format("<br>Cobrar juros de %s%% por dia de atraso.", FloatToStr(document_.PercentualJurosDiaAtraso));
    }
    return html;
  }

  std::string Bars() const {
    const Barcode code = EncodeBarcode(Symbology::kInterleaved2Of5, digits_);
    const std::string& images = patterns_.CaminhoImagensCodigoBarras;
    return images.empty() ? DrawnBars(code) : BarsOfImages(code, images);
  }

  const TContaCorrente& account_;
  const TPadroesBoleto& patterns_;
  const TDocumentoCobranca& document_;
  const PaymentOrder order_;
  const std::string digits_;
};

}  // namespace

std::string Form(const TContaCorrente& account, const TDocumentoCobranca& document) {
  return FormWriter(account, document).Write();
}

std::string Page(std::string_view forms) { return Format(kPage, forms); }

}  // namespace kmr::boleto
