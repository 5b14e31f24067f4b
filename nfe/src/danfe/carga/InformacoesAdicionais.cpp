// The complementary information: the issuer's own texts among generated sentences.

#include "nfe/src/danfe/carga/CargaDaNota.h"
#include "nfe/src/danfe/carga/Monofasico.h"
#include "nfe/src/danfe/carga/Textos.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe::danfe {
namespace {

using namespace platform;

// Pairs a tag of the totals with the sentence that prints it; `frase` must hold exactly one %s,
// which receives the formatted value.
struct FraseDoTotal {
  std::string_view tag;
  std::string_view frase;
};

constexpr FraseDoTotal kFrasesDaPartilha[] = {
    {"vFCPUFDest", "\r\nTotal do ICMS relativo Fundo de Combate à Pobreza para a UF do destinatário: %s"},
    {"vICMSUFDest", "\r\nTotal do ICMS interestadual para a UF do destinatário: %s"},
    {"vICMSUFRemet", "\r\nTotal do ICMS interestadual para a UF do remetente: %s"},
};

constexpr FraseDoTotal kFrasesDoFcp[] = {
    {"vFCP", "Total FCP R$:%s\r\n"},
    {"vFCPST", "Total FCP ST R$:%s\r\n"},
    {"vFCPSTRet", "Total FCP ST Retido Ant. R$:%s\r\n"},
};

// Lists the volumes when there are at least two; a single one is left to the volume fields that
// CopiarVolumeAtual fills. The walk moves the cursor of the shared dataset and leaves it at the
// end.
std::string MontarTextoVolumes(TkmrDataSet& volumes) {
  if (volumes.RecordCount() < 2) return {};
  std::string texto;
  for (volumes.First(); !volumes.Eof(); volumes.Next()) {
    const std::string& especie = volumes.Valor("VolEspecie");
    const std::string& marca = volumes.Valor("VolMarca");
    const std::string& numeracao = volumes.Valor("VolNumeracao");
    const std::string& quantidade = volumes.Valor("VolQuantidade");
    const std::string& peso = volumes.Valor("VolPesoLiquido");
    // A volume with none of the five texts would print as a row of bare labels, so it is skipped.
    if (Concat(especie, marca, numeracao, quantidade, peso).empty()) continue;
    texto += Format("Esp.: %s Marca: %s Num.: %s Qtd.: %s P.Liq.: %s\r\n", especie, marca, numeracao, quantidade, peso);
  }
  return texto;
}

// One row per dup, in document order. A dup with dVenc "2024-05-10" and vDup "1500.00" prints
// "Venc.: 10/05/2024, Valor: 1.500,00".
std::string MontarTextoParcelas(XmlNode inf_nfe) {
  if (Tag(inf_nfe, "nDup").empty()) return {};
  std::string texto;
  for (const XmlNode dup : inf_nfe.Descendants("dup")) {
    texto += Format("Parcela Num.: %s, Venc.: %s, Valor: %s\r\n", Tag(dup, "nDup"),
                    FormatarVencimento(Tag(dup, "dVenc")), FormatarValor(Tag(dup, "vDup")));
  }
  return texto;
}

std::string MontarTextoFisco(std::string_view inf_ad_fisco) {
  return inf_ad_fisco.empty() ? "" : Format("\r\nObservações destinadas ao Fisco:\r\n%s", inf_ad_fisco);
}

std::string MontarTextosPartilha(XmlNode total) {
  std::string texto;
  for (const auto& [tag, frase] : kFrasesDaPartilha) {
    const std::string valor = Tag(total, tag);
    // Compared as text, so an absent total and "0.00" are left out while a negative value would
    // still be printed.
    if (!IsOneOf(valor, {"", "0.00"})) texto += Format(frase, FormatarValor(valor));
  }
  return texto;
}

std::string MontarTextoObsCont(TkmrDataSet& observacoes) {
  // The text opens with one space per record, so three observations put three spaces before the
  // first row; with no records the result is empty.
  std::string texto(observacoes.RecordCount(), ' ');
  for (observacoes.First(); !observacoes.Eof(); observacoes.Next()) {
    texto += Format("%s: %s\r\n", observacoes.Valor("xCampo"), observacoes.Valor("xTexto"));
  }
  return texto;
}

std::string MontarTextoFCP(XmlNode total) {
  // The line break is there from the start, so the result is a bare CR LF even when no FCP total
  // is above zero.
  std::string texto(kCrLf);
  for (const auto& [tag, frase] : kFrasesDoFcp) {
    const std::string valor = Tag(total, tag);
    if (ValorMaiorQueZero(valor)) texto += Format(frase, FormatarValor(valor));
  }
  return texto;
}

std::string MontarTextoIcmsDesonerado(XmlNode total) {
  const std::string valor = Tag(total, "vICMSDeson");
  return ValorMaiorQueZero(valor) ? " Valor do ICMS Desonerado: " + FormatarValor(valor) : "";
}

// The totals hold no rate, so the one printed is their quotient: reais per litre, like the adRemICMS of each item.
std::string LinhaDoMonofasico(XmlNode total, const IcmsMonofasico& icms) {
  const double litros = TryStrToFloat(Tag(total, icms.base), '.').value_or(0);
  // Guards the division below: an absent, unreadable or zero quantity counts as 0 and gives no
  // sentence. With 200 litres and 250 reais the rate comes out as 1.25 and prints as "1,25".
  if (litros <= 0) return {};
  const double valor = TryStrToFloat(Tag(total, icms.valor), '.').value_or(0);
  // The numbers go back to XML form, with a point, because FormatarValor expects that form.
  const auto formatar = [](double numero) { return FormatarValor(FloatToStr(numero, '.')); };
  return Format(icms.frase, formatar(litros), formatar(valor / litros), formatar(valor)).append(kCrLf);
}

std::string MontarTextoIcmsMonofasico(XmlNode inf_nfe, XmlNode total) {
  std::string texto = LinhaDoMonofasico(total, kMonofasicoProprio);
  // Sets the own-tax sentence apart from the text before it; an empty result gets no break.
  if (!texto.empty()) texto.insert(0, kCrLf);
  texto += LinhaDoMonofasico(total, kMonofasicoRetido);
  // These two look at the items, not at the totals, and add a fixed sentence once, however many
  // items carry the group.
  if (inf_nfe.Descendant("ICMS53").FirstChild()) texto.append(kMonofasicoDiferido).append(kCrLf);
  if (inf_nfe.Descendant("ICMS61").FirstChild()) texto += kMonofasicoCobradoAntes;
  return texto;
}

}  // namespace

void CargaDaNota::PopulaObsCont() {
  for (const XmlNode obs_cont : Grupo("infAdic").Children("obsCont")) {
    const std::string campo = obs_cont.Attribute("xCampo");
    const std::string texto = QuebrarLinhas(Tag(obs_cont, "xTexto"), danfe_.LineDelimiter);
    TkmrDataSet& observacoes = Iniciar(TDataSetDanfe::kObsCont, obs_cont);
    observacoes.Gravar("xCampo", campo);
    observacoes.Gravar("xTexto", texto);
    observacoes.Post();
    // The first observation also goes into two fields of the note itself. The count is read after
    // Post, so that it includes the record just added.
    if (observacoes.RecordCount() == 1) {
      dados_.Gravar("IdentCampo", campo);
      dados_.Gravar("ContCampo", texto);
    }
  }
}

// The order of the additions is the order of printing. The volumes and the observations come from
// their datasets, so PopulaVolumes and PopulaObsCont must have run before. Each generated part has
// its own option, while infCpl and infAdFisco are taken in regardless.
void CargaDaNota::PopulaInformacoesAdicionais() {
  const XmlNode total = Grupo("total");
  const XmlNode inf_adic = Grupo("infAdic");

  std::string texto;
  if (danfe_.ImprimirVolume) texto += MontarTextoVolumes(*danfe_.DataSourceVolume());
  if (danfe_.ImprimirDuplicata) texto += MontarTextoParcelas(nota_.inf_nfe);
  texto += QuebrarLinhas(Tag(inf_adic, "infCpl"), danfe_.LineDelimiter);
  // The markers go before MontarTextoFisco tests for emptiness; an infAdFisco made of nothing but
  // an escaped, empty CDATA section would otherwise print its heading with no text under it.
  texto += MontarTextoFisco(QuebrarLinhas(RemoverCDATA(Tag(inf_adic, "infAdFisco")), danfe_.LineDelimiter));
  if (danfe_.MensagemPartilhaAutomatica) texto += MontarTextosPartilha(total);
  if (danfe_.ImprimirObsCont) texto += MontarTextoObsCont(*danfe_.DataSourceObsCont());
  if (danfe_.MensagemFCP) texto += MontarTextoFCP(total);
  if (danfe_.MensagemIcmsDesonerado) texto += MontarTextoIcmsDesonerado(total);
  if (danfe_.MensagemIcmsMonofasico) texto += MontarTextoIcmsMonofasico(nota_.inf_nfe, total);

  // Some issuers escape the markers of a CDATA section, which so arrive as text.
  const auto [caixa, continuacao] =
      DividirInfCpl(RemoverCDATA(texto), {danfe_.InfCplMaxRow, danfe_.InfCplMaxCol, danfe_.InfCplQuebrarLinhaAut});
  // Both fields are written on each load; the second is empty when the whole text fits the box.
  dados_.Gravar("ObsContribuinte", caixa);
  dados_.Gravar("ContinuaObsContribuinte", continuacao);
}

}  // namespace kmr::nfe::danfe
