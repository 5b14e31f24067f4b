/*
 * Tests a note's access key, dates and references for the rule classes that reject it. The key is
 * cut out of ID_A03 and checked on its own or against a field, while a future instant is found by
 * comparing seconds in UTC. The tests for another issuer or state look only at the NREF record
 * where the caller stands; the one for a self-reference walks the group itself.
 */
#include "nfe/src/rules/catalogo/Identificacao.h"

#include <cmath>
#include <cstdint>

#include "nfe/src/common/utils/Datas.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe::regras {

using namespace platform;

namespace {

constexpr int kDiasDeFolga = 30;
constexpr int kMinutosDeFolga = 5;

std::string ChaveDaNota(const TkmrNFeRule& regra) { return Copy(regra.Ler("ID_A03"), 4, kTamanhoChaveNFe); }

std::int64_t SegundosEmUtc(TDateTime local, int fuso_em_minutos) {
  // A TDateTime counts days. 10:00 at an offset of -180 minutes becomes 13:00 in UTC.
  return Round(local * kSecondsPerDay) - std::int64_t{60} * fuso_em_minutos;
}

}  // namespace

bool DigitoDifereDaChave(const TkmrNFeRule& regra) {
  return DecodeChaveNFe(ChaveDaNota(regra), regra.VersaoManual).cDV != regra.Ler("cDV_B23");
}

bool DigitoDaChaveErrado(const TkmrNFeRule& regra) {
  // The digit is checked against the key itself here, not against cDV_B23.
  return !ValidarDVChaveNFe(ChaveDaNota(regra), regra.VersaoManual, regra.DiretorioLogErro);
}

bool AnoDaChaveImpossivel(const TkmrNFeRule& regra) {
  const int ano = StrToInt(Copy(ChaveDaNota(regra), 3, 2));
  // Both years have two digits: in 2024, 06 to 24 pass.
  return ano < 6 || ano > DecodeDateTime(Now()).year % 100;
}

bool SerieDoFisco(const TkmrNFeRule& regra) {
  const int serie = StrToInt(regra.Ler("serie_B07"));
  return serie >= 890 && serie <= 899;
}

bool EmissaoDistante(const TkmrNFeRule& regra) {
  return std::trunc(std::abs(Now() - DataXmlToDateTime(regra.Ler(kEmissao)))) > kDiasDeFolga;
}

bool InstanteNoFuturo(const TkmrNFeRule& regra, std::string_view campo) {
  const std::string_view texto = TrimView(regra.Ler(campo));
  // These two say best what is wrong with a malformed text.
  DataHoraXmlToHoraStr(texto, regra.DiretorioLogErro);
  DataXmlToDateTime(texto);
  const auto instante = TryParseIsoDateTime(texto);
  if (!instante) throw EConvertError(Fmt("'%s' não é uma data e hora válida", Excerpt(texto)));

  const ClockReading agora = ReadClock();
  const std::int64_t adianto =
      SegundosEmUtc(instante->wall_clock, instante->offset_minutes.value_or(agora.offset_minutes)) -
      SegundosEmUtc(agora.local, agora.offset_minutes);
  // Division drops the odd seconds: 359 seconds give 5 and pass, 360 give 6 and do not.
  return adianto / 60 > kMinutosDeFolga;
}

bool ContingenciaPosterior(const TkmrNFeRule& regra) {
  // The earlier layouts give the time without its zone.
  if (regra.VersaoManual == TVersaoManual::vm50a && InstanteNoFuturo(regra, "dhCont_B28")) return true;
  // Only days count here, so a contingency that began later on the day of issue passes this test.
  return DiaAnterior<kEmissao, "dhCont_B28">(regra);
}

bool ReferenciaASiMesma(const TkmrNFeRule& regra) {
  // The key is rebuilt from the note's fields, once before the walk, and not taken from ID_A03.
  const std::string chave =
      MontarChaveNFe(regra.Ler("dhEmi_B09"), regra.Ler("cUF_B02"), regra.Ler("CNPJ_C02"), regra.Ler("mod_B06"),
                     regra.Ler("serie_B07"), regra.Ler("nNF_B08"), regra.Ler("tpEmis_B22"), regra.Ler("cNF_B03"));
  return regra.Procurar("NREF", [&] { return regra.Ler("refNFe_BA02") == chave; });
}

bool ReferenciaDeOutroEmitente(const TkmrNFeRule& regra) {
  const std::string chave = LeftStr(regra.Ler(kNFeReferenciada), kTamanhoChaveNFe);
  // A key of the same issuer does not settle it: the CNPJ of the referenced note is still compared
  // below.
  if (!chave.empty() && DecodeChaveNFe(chave, regra.VersaoManual).CNPJ != regra.Ler("CNPJ_C02")) return true;
  return Preenchido<kCnpjDaNfReferenciada>(regra) && !CamposIguais<kCnpjDaNfReferenciada, "CNPJ_C02">(regra);
}

bool ReferenciaDeOutraUf(const TkmrNFeRule& regra) {
  const std::string& chave = regra.Ler("refNFe_B13");
  // The key takes precedence, and cUF_B15 is read only without one. A reference that has neither
  // passes.
  const std::string uf = chave.empty() ? regra.Ler("cUF_B15") : DecodeChaveNFe(chave, regra.VersaoManual).cUF;
  return !uf.empty() && uf != regra.Ler("cUF_B02");
}

}  // namespace kmr::nfe::regras
