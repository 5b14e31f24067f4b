// The items, with their lots, vehicles and import declarations.

#include <map>

#include "nfe/src/danfe/carga/CamposDoItem.h"
#include "nfe/src/danfe/carga/CargaDaNota.h"
#include "nfe/src/danfe/carga/Monofasico.h"
#include "nfe/src/danfe/carga/Textos.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe::danfe {
namespace {

using namespace platform;
using enum TDataSetDanfe;

// One kind of FCP: the three tags to read and the text that prints them. `texto` takes exactly
// three %s, in the order base, rate, value, and a literal percent sign is written %%.
struct BlocoDoFcp {
  std::string_view base;
  std::string_view aliquota;
  std::string_view valor;
  std::string_view texto;
};

constexpr BlocoDoFcp kBlocosDoFcp[] = {
    {"vBCFCP", "pFCP", "vFCP", "Base de Cálculo FCP: R$%s\r\nAlíquota FCP: %s%%\r\nValor FCP: R$%s"},
    {"vBCFCPST", "pFCPST", "vFCPST", "\r\nBase de Cálculo FCP ST: R$%s\r\nAlíquota FCP ST: %s%%\r\nValor FCP ST: R$%s"},
    {"vBCFCPSTRet", "pFCPSTRet", "vFCPSTRet",
     "\r\nBase Cálculo FCP ST Retido Ant. R$%s\r\nAlíquota FCP ST Retido Ant.: %s%%\r\n"
     "Valor FCP ST Retido Ant. R$: %s"},
};

// Each total of the note is the sum of one field over its items.
struct TotalDosItens {
  std::string_view total;
  std::string_view campo;
};

constexpr TotalDosItens kTotais[] = {
    {"TotalItemBCalcIcms", "ItemBCalcIcms"},         {"TotalItemBCalcPIS", "ItemBCalcPIS"},
    {"TotalItemBCalcCOFINS", "ItemBCalcCOFINS"},     {"TotalItemBCalcIcmsST", "ItemBCalcIcmsST"},
    {"TotalItemBcalcFCP", "ItemBcalcFCP"},           {"TotalItemBcalcFCPST", "ItemBcalcFCPST"},
    {"TotalItemBcalcFCPSTRet", "ItemBcalcFCPSTRet"}, {"TotalItemVBcEfet", "ItemVBcEfet"},
    {"TotalItemVBCSTRet", "ItemVBCSTRet"},           {"TotalItemIIvBC", "ItemIIVBC"},
};

std::string Valor(XmlNode grupo, std::string_view tag) { return FormatarValor(Tag(grupo, tag)); }

// Joins the blocks whose value is above zero; the base and the rate alone do not bring a block in.
// The ST texts begin with their own line break, which separates them from the block before.
std::string TextoDoFcp(XmlNode icms) {
  std::string texto;
  for (const BlocoDoFcp& bloco : kBlocosDoFcp) {
    if (!ValorMaiorQueZero(Tag(icms, bloco.valor))) continue;
    // Under CST 00 the fund has no base of its own.
    const bool base_do_icms = bloco.valor == "vFCP" && Tag(icms, "CST") == "00";
    texto += Format(bloco.texto, Valor(icms, base_do_icms ? "vBC" : bloco.base), Valor(icms, bloco.aliquota),
                    Valor(icms, bloco.valor));
  }
  return texto;
}

// The base, a quantity in litres, decides whether there is a sentence. The arguments follow the
// order of the %s in `frase`.
std::string FraseDoMonofasico(XmlNode icms, const IcmsMonofasico& tipo) {
  if (!ValorMaiorQueZero(Tag(icms, tipo.base))) return {};
  return Format(tipo.frase, Valor(icms, tipo.base), Valor(icms, tipo.aliquota), Valor(icms, tipo.valor));
}

std::string TextoDoMonofasico(XmlNode icms) {
  // Read as a number, so "02" matches case 2. An absent or unreadable CST becomes -1 and falls to
  // the default, which prints nothing.
  switch (TryStrToInt(Tag(icms, "CST")).value_or(-1)) {
    case 2: return FraseDoMonofasico(icms, kMonofasicoProprio);
    case 15: {
      // CST 15 may carry both the own and the retained tax; one sentence is printed, the retained
      // one when its base is above zero and the own one otherwise.
      const bool retido = ValorMaiorQueZero(Tag(icms, kMonofasicoRetido.base));
      return FraseDoMonofasico(icms, retido ? kMonofasicoRetido : kMonofasicoProprio);
    }
    case 53: return std::string(kMonofasicoDiferido);
    case 61: return std::string(kMonofasicoCobradoAntes);
    default: return {};
  }
}

std::string MontarItemObs(XmlNode det, const TkmrNFeDanfeOpcoes& opcoes) {
  std::string obs = QuebrarLinhas(Tag(det, "infAdProd"), opcoes.LineDelimiter);
  // The break goes before each text, not after it, so an item without infAdProd has its remarks
  // start with CR LF, and nothing trails the last text.
  const auto acrescentar = [&](std::string_view texto) {
    if (!texto.empty()) obs.append(kCrLf).append(texto);
  };
  if (opcoes.MensagemFCP) acrescentar(TextoDoFcp(det.Descendant("ICMS")));
  if (opcoes.MensagemIcmsMonofasico) acrescentar(TextoDoMonofasico(det.Descendant("ICMS")));
  return obs;
}

}  // namespace

// Loads the items by nItem, not by their place in the document. The key is zero-padded text, so
// that "00002" sorts before "00010", and it also serves as the printed number. A multimap is
// needed because two items with the same number must both be kept; they stay in document order.
void CargaDaNota::PopulaItens() {
  std::multimap<std::string, XmlNode> por_numero;
  for (const XmlNode det : nota_.inf_nfe.Children("det")) {
    por_numero.emplace_hint(por_numero.end(), Format("%5.5d", StrToInt(det.Attribute("nItem"))), det);
  }
  for (const auto& [numero, det] : por_numero) PopulaItem(det, numero);
}

// The record opened by Iniciar stays open until Post at the end, while the detail datasets that
// hang from it are filled. Later writes replace earlier ones, so the adjustments have to follow
// the general loading of the fields.
void CargaDaNota::PopulaItem(XmlNode det, std::string_view numero) {
  TkmrDataSet& item = Iniciar(kItens, det);
  item.Gravar("Item", numero);
  item.Gravar("ItemObs", MontarItemObs(det, danfe_));
  if (danfe_.ImprimirUnidadeTributada) Preencher(item, campos::kUnidadeTributada, det);

  // Exempt for the Manaus free-trade zone.
  if (item.Valor("ItemMotivoDesoneracaoICMS") == "7") item.Gravar("ItemVIcms", "");

  if (DesdeONivel(TVersaoManual::vm40)) {
    // Under the simplified regime the CSOSN takes the place of the CST. The ISSQN test comes
    // second so that a service item ends with the field empty in any case.
    if (const std::string csosn = Tag(det, "CSOSN"); !csosn.empty()) item.Gravar("ItemCST", csosn);
    if (det.Descendant("ISSQN").FirstChild()) item.Gravar("ItemCST", "");
  }

  const XmlNode prod = det.Child("prod");
  Acrescentar(kVeic, prod.Child("veicProd"));
  // The lots and the import declarations have datasets from vm60 on, the medicines only below it,
  // as kTabelas declares; the branches must agree with those levels.
  if (DesdeONivel(TVersaoManual::vm60)) {
    AcrescentarAoMenosUm(kRastro, prod.Descendants("rastro"));
    PopulaDeclaracoesImportacao(prod);
  } else {
    AcrescentarAoMenosUm(kMed, prod.Descendants("med"));
  }
  SomarTotaisItem();
  item.Post();
}

// Writes one record per adi, repeating the data of its DI. A product without DI gets one empty
// record, and a DI without adi gets one record of its own. For example, one DI with two adi and
// another with none give three records.
void CargaDaNota::PopulaDeclaracoesImportacao(XmlNode prod) {
  if (!prod.Child("DI")) Acrescentar(kDeclaracoesImportacao, XmlNode());
  for (const XmlNode declaracao : prod.Children("DI")) {
    if (!declaracao.Child("adi")) Acrescentar(kDeclaracoesImportacao, declaracao);
    for (const XmlNode adicao : declaracao.Children("adi")) {
      // The record takes the fields of the declaration first and then those of the adi, so both
      // levels end up in one row.
      TkmrDataSet& registro = Iniciar(kDeclaracoesImportacao, declaracao);
      Preencher(registro, campos::kAdicao, adicao);
      registro.Post();
    }
  }
}

// Runs once per item, while that item is the current record; a second call for the same item would
// count it twice.
void CargaDaNota::SomarTotaisItem() {
  for (const auto& [total, campo] : kTotais) SomarTotal(total, campo);
}

void CargaDaNota::SomarTotal(std::string_view total, std::string_view campo_do_item) {
  const Field* parcela = danfe_.DataSourceItens()->FindField(campo_do_item);
  if (parcela == nullptr) return;  // not at this layout level
  // The running total lives in dados_ as formatted text, so it is read back, added to and
  // formatted again. With "1.234,50" stored and an item of "100,00" the field becomes "1.334,50".
  // A total not yet written, or a text that is no number, counts as 0.
  const double anterior = LerValorFormatado(dados_.Valor(total)).value_or(0);
  dados_.Gravar(total, FormatarMoeda(anterior + LerValorFormatado(parcela->AsString()).value_or(0)));
}

}  // namespace kmr::nfe::danfe
