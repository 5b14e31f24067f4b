#include "service/utils/DataDeEmissao.h"

#include "platform/runtime/DateTime.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"
#include "service/utils/Tx2.h"

namespace kmr::service {

using namespace platform;

TEmissao EmissaoDoRec(std::string_view rec) {
  // The first note's records end where the second note's record A starts.
  static const Regex kRegistroA(R"((?m)^A\|)");
  if (const auto primeiro = kRegistroA.Find(rec))
    if (const auto segundo = kRegistroA.Find(rec, primeiro->end)) rec = rec.substr(0, segundo->begin);
  static const Regex kVersao(R"((?m)^A\|(\d\.\d\d)\|)");
  // Layout 4.00 has one field less before the date of issue, and the date of departure right after it, so six fields
  // are tried before seven (the lazy {6,7}?), lest that be taken for the day of issue. The zone may be ahead of UTC as
  // well as behind ([-+]), as the schema's date-time allows.
  static const Regex kDataEHora(R"((?m)^B\|(?:[^|\n]*\|){6,7}?(\d{4}-\d\d-\d\d)T\d\d:\d\d:\d\d[-+]\d\d:\d\d\|)");
  static const Regex kData(R"((?m)^B\|(?:[^|\n]*\|){7}(\d{4}-\d\d-\d\d)\|)");
  TEmissao emissao{.versao = kVersao.Extract(rec)};
  if (IsOneOf(emissao.versao, {"3.10", "4.00"})) emissao.data = kDataEHora.Extract(rec);
  if (emissao.data.empty()) emissao.data = kData.Extract(rec);
  if (emissao.versao == "2.00") emissao.data = DiaLegivelOuFixo(emissao.data, "2014-01-01");
  return emissao;
}

TEmissao EmissaoDoTx2(std::string_view tx2) {
  // A value ends before its line's CR, which would otherwise keep a 2.00 note of CR LF lines from its fixed date.
  static const Regex kVersao(R"((?i)versao_a02=([^\r\n]*))");
  static const Regex kData(R"((?i)dh?emi_b09=([^\r\n]*))");
  tx2 = AteASegundaNota(tx2);
  const std::string versao = Trim(kVersao.Extract(tx2));
  return {versao, versao == "2.00" ? DiaLegivelOuFixo(kData.Extract(tx2), "2013-08-06") : kData.Extract(tx2)};
}

namespace {

std::string DiaDaNota(XmlNode inf_nfe) {
  const XmlNode ide = inf_nfe.Child("ide");
  const XmlNode dia = ide.Child("dEmi");
  return dia ? DiaLegivelOuFixo(dia.Text(), "2014-01-01") : ide.Child("dhEmi").Text();
}

}  // namespace

TNotaParaPacote NotaParaPacote(XmlNode nfe) {
  const XmlNode inf_nfe = nfe.Descendant("infNFe");
  return {.id = inf_nfe.Attribute("Id"), .leiaute = inf_nfe.Attribute("versao"), .dia = DiaDaNota(inf_nfe)};
}

std::string DiaDoXml(const XmlDocument& arvore) {
  // Sought one after the other, for the first note's day is most often the one, and a batch's tree is large.
  const XmlNode topo = arvore.Node();
  for (XmlNode inf_nfe = topo.Descendant("infNFe"); inf_nfe; inf_nfe = topo.DescendantAfter(inf_nfe, "infNFe"))
    if (std::string dia = DiaDaNota(inf_nfe); IsCalendarDay(dia)) return dia;
  return {};
}

std::string DiaLegivelOuFixo(std::string dia, std::string_view fixo) {
  return IsCalendarDay(dia) ? std::move(dia) : std::string(fixo);
}

}  // namespace kmr::service
