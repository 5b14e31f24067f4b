#include "service/utils/DataDeEmissao.h"

#include "platform/runtime/DateTime.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::service {

using namespace platform;

TEmissao EmissaoDoRec(std::string_view rec) {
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
  for (const XmlNode inf_nfe : arvore.Node().Descendants("infNFe"))
    if (std::string dia = DiaDaNota(inf_nfe); DiaLegivel(dia)) return dia;
  return {};
}

bool DiaLegivel(std::string_view data) {
  const auto numero = [&](int inicio, int digitos) { return TryStrToInt(Copy(data, inicio, digitos)).value_or(0); };
  return Length(data) >= 10 && Copy(data, 5, 1) == "-" && Copy(data, 8, 1) == "-" &&
         TryEncodeDateTime({.year = numero(1, 4), .month = numero(6, 2), .day = numero(9, 2)}).has_value();
}

std::string DiaLegivelOuFixo(std::string dia, std::string_view fixo) {
  return DiaLegivel(dia) ? std::move(dia) : std::string(fixo);
}

}  // namespace kmr::service
