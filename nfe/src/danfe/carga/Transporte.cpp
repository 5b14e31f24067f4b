// Freight, vehicle and volumes.

#include "nfe/src/danfe/carga/CargaDaNota.h"
#include "nfe/src/danfe/carga/Textos.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe::danfe {
namespace {

using namespace platform;

// A freight code with its wording in each family of layouts. The texts carry their own separator,
// since they are joined directly to the code.
struct ModalidadeDeFrete {
  std::string_view codigo;
  std::string_view antes_da_400;  // empty for a code that those layouts lack
  std::string_view na_400;
};

constexpr ModalidadeDeFrete kModalidades[] = {
    {"0", "-Emitente", " - Rem."}, {"1", "-Dest/Rem", " - Dest."}, {"2", "-Terceiros", " - Terc."},
    {"3", "", " - Rem."},          {"4", "", " - Dest."},          {"9", "-Sem Frete", "-Sem Frete"},
};

constexpr std::string_view kTextosDoVolume[] = {"VolEspecie", "VolMarca", "VolNumeracao"};
constexpr std::string_view kPesosDoVolume[] = {"VolPesoBruto", "VolPesoLiquido"};

struct Placa {
  std::string numero;
  std::string uf;
};

// A plate of the old form or the new, as issuers write it among their remarks: "PLACA: ABC1234-SP ".
std::optional<Placa> ExtrairPlacaInfCpl(std::string_view inf_cpl) {
  // Static, so the expression is compiled once. The state counts only with a hyphen before it and
  // white space after it: "ABC1D23-SP " gives both parts, while "ABC1D23-SP" at the very end of
  // the text gives the plate alone.
  static const Regex kPlaca(R"((?i)PLACA(?: VEICULO)?:?\s?([A-Z]{3}\d[A-Z\d]\d{2})(?:-([A-Z]{2})\s)?)");
  const auto achada = kPlaca.Find(inf_cpl);
  if (!achada) return std::nullopt;
  // The expression ignores letter case, so the result is brought to capitals.
  return Placa{UpperCase((*achada)[1]), UpperCase((*achada)[2])};
}

// The fields hold Brazilian text, so the grouping points go before the conversion: "1.250,500" is
// added as 1250.5. Empty fields are passed over, and the cursor of the dataset ends up after the
// last record.
double Somar(TkmrDataSet& volumes, std::string_view campo) {
  double soma = 0;
  for (volumes.First(); !volumes.Eof(); volumes.Next()) {
    if (const std::string& valor = volumes.Valor(campo); !valor.empty()) soma += StrToFloat(RemoveChars(valor, "."));
  }
  return soma;
}

}  // namespace

// Reads TraModFrete back from dados_, which must be filled first. Code 0 gives "0 - Rem." in
// layout 4.00 and "0-Emitente" before it. A code that the layout lacks, such as 3 before 4.00,
// leaves TraDescMod unwritten.
void CargaDaNota::PopulaTransporte() {
  if (!DesdeONivel(TVersaoManual::vm40)) return;
  const bool layout_400 = nota_.inf_nfe.Attribute("versao") == "4.00";
  for (const ModalidadeDeFrete& modalidade : kModalidades) {
    const std::string_view descricao = layout_400 ? modalidade.na_400 : modalidade.antes_da_400;
    if (modalidade.codigo == dados_.Valor("TraModFrete") && !descricao.empty()) {
      dados_.Gravar("TraDescMod", Concat(modalidade.codigo, descricao));
    }
  }
}

void CargaDaNota::PopulaVeiculoTransporte() {
  XmlNode veiculo = Grupo("veicTransp");
  // The trailer stands in when the vehicle group is absent or empty; the plate, state and RNTC
  // then all come from it.
  if (!veiculo.FirstChild()) veiculo = Grupo("reboque");

  Placa placa{Tag(veiculo, "placa"), Tag(veiculo, "UF")};
  // The remarks are searched only when the XML gives no plate. A match replaces number and state
  // together, so a state from the XML is not paired with a plate from the text; without a match
  // the XML values stay.
  if (placa.numero.empty()) placa = ExtrairPlacaInfCpl(Tag(nota_.inf_nfe, "infCpl")).value_or(placa);
  dados_.Gravar("VeiCodigoANTT", Tag(veiculo, "RNTC"));
  dados_.Gravar("VeiPlaca", placa.numero);
  dados_.Gravar("VeiUF", placa.uf);
}

void CargaDaNota::PopulaVolumes() {
  for (const XmlNode vol : Grupo("transp").Children("vol")) {
    // A vol element without children would add an empty record and raise the count that chooses
    // between copying and summarising.
    if (vol.FirstChild()) Acrescentar(TDataSetDanfe::kVolume, vol);
  }
}

// Must follow PopulaVolumes. The summary needs the same conditions under which
// PopulaInformacoesAdicionais lists the volumes, so that "VER INF. COMP." points to a list that is
// there.
void CargaDaNota::PopulaVolumesDados() {
  if (danfe_.ImprimirVolume && danfe_.DataSourceVolume()->RecordCount() > 1) {
    ResumirVolumes();
  } else {
    CopiarVolumeAtual();  // the last one, on which the dataset stands
  }
}

void CargaDaNota::CopiarVolumeAtual() {
  const TkmrDataSet& volumes = *danfe_.DataSourceVolume();
  dados_.Gravar("VolQuantidade", volumes.Valor("VolQuantidade"));
  for (const std::string_view campo : kTextosDoVolume) dados_.Gravar(campo, volumes.Valor(campo));
  for (const std::string_view campo : kPesosDoVolume) dados_.Gravar(campo, volumes.Valor(campo));
}

void CargaDaNota::ResumirVolumes() {
  TkmrDataSet& volumes = *danfe_.DataSourceVolume();
  // Quantities and weights are summed over the volumes; the texts cannot be, so they refer to the
  // complementary information.
  dados_.Gravar("VolQuantidade", FloatToStr(Somar(volumes, "VolQuantidade")));
  for (const std::string_view campo : kTextosDoVolume) dados_.Gravar(campo, "VER INF. COMP.");
  for (const std::string_view campo : kPesosDoVolume) {
    // A sum of zero means that no weight was given, and the field is left unwritten instead of
    // showing zeros.
    if (const double peso = Somar(volumes, campo); peso > 0) dados_.Gravar(campo, FormatFloat("#.000", peso));
  }
}

}  // namespace kmr::nfe::danfe
