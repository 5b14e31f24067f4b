// The print parameters: how the driver's Params reach the print data and the print settings.

#include <optional>
#include <variant>

#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/danfe/kmrNFeDanfe.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {
namespace {

using namespace platform;
using vornalt::TkmrVornaltUtils;
using Opcoes = TkmrNFeDanfeOpcoes;

// What a row does with its value.
enum class Passo {
  kTexto,        // an option of the print data, emptied when absent
  kTextoDado,    // an option of the print data, kept when absent
  kTarja,        // an option of the print data, on only for "1"
  kChave,        // an option of the print data from a Boolean text, kept when absent
  kNumero,       // an option of the print data from a whole number, kept when absent
  kVersao,       // replaces the print data, and so its options, when given
  kLogotipo,     // the logo setting, written as given
  kCopias,       // the copies setting, kept when absent
  kFormato,      // the export format, kept when absent
  kFrenteVerso,  // the duplex setting and its option of the print data
  kModelo,       // the template setting, from the document's kind and orientation
  kImpressora,   // the printer setting, written as given
  kSalvarComo,   // the export file setting, kept when absent
  kSemLogotipo,  // the logo setting emptied when its file does not exist
  kConferir,     // the template must be named and exist
};

using Membro = std::variant<std::monostate, std::string Opcoes::*, bool Opcoes::*, int Opcoes::*>;

struct Linha {
  std::string_view parametro;
  Passo passo;
  Membro membro = {};
};

// In the order in which they apply: a value that fails to convert, or a missing template, leaves every row after it as
// the last output left it. The two template names need no row of their own, since the template's row reads them.
constexpr Linha kLinhas[] = {
    {"VersaoManual", Passo::kVersao},
    {"LogotipoEmitente", Passo::kLogotipo},
    {"FraseContingencia", Passo::kTexto, &Opcoes::FraseContingencia},
    {"FraseHomologacao", Passo::kTexto, &Opcoes::FraseHomologacao},
    {"ProtocoloDPEC", Passo::kTexto, &Opcoes::ProtocoloDPEC},
    {"DataHoraDPEC", Passo::kTexto, &Opcoes::DataHoraDPEC},
    {"ProtocoloEPEC", Passo::kTexto, &Opcoes::ProtocoloEPEC},
    {"DataHoraEPEC", Passo::kTexto, &Opcoes::DataHoraEPEC},
    {"LineDelimiter", Passo::kTexto, &Opcoes::LineDelimiter},
    {"ImprimirTarjaCancelada", Passo::kTarja, &Opcoes::ImprimirTarjaCancelada},
    {"ImprimirVolume", Passo::kChave, &Opcoes::ImprimirVolume},
    {"ImprimirDuplicata", Passo::kChave, &Opcoes::ImprimirDuplicata},
    {"ImprimirUnidadeTributada", Passo::kChave, &Opcoes::ImprimirUnidadeTributada},
    {"MensagemPartilhaAutomatica", Passo::kChave, &Opcoes::MensagemPartilhaAutomatica},
    {"MensagemFCP", Passo::kChave, &Opcoes::MensagemFCP},
    {"QtdeCopias", Passo::kCopias},
    {"InfCplMaxCol", Passo::kNumero, &Opcoes::InfCplMaxCol},
    {"InfCplMaxRow", Passo::kNumero, &Opcoes::InfCplMaxRow},
    {"ValidarRegrasNegocio", Passo::kChave, &Opcoes::ValidarRegrasNegocio},
    {"FormatoExportacao", Passo::kFormato},
    {"ImprimirFrenteVerso", Passo::kFrenteVerso},
    {"", Passo::kModelo},
    {"Impressora", Passo::kImpressora},
    {"SalvarComo", Passo::kSalvarComo},
    {"LogotipoEmitente", Passo::kSemLogotipo},
    {"ImprimirObsCont", Passo::kChave, &Opcoes::ImprimirObsCont},
    {"ImprimirLocalRetiradaEntrega", Passo::kChave, &Opcoes::ImprimirLocalRetiradaEntrega},
    {"InfCplQuebrarLinhaAut", Passo::kChave, &Opcoes::InfCplQuebrarLinhaAut},
    {"ConfigTextoRodapeEsq", Passo::kTextoDado, &Opcoes::ConfigTextoRodapeEsq},
    {"ConfigTextoRodapeDir", Passo::kTextoDado, &Opcoes::ConfigTextoRodapeDir},
    {"ImprimirTarjaDenegada", Passo::kTarja, &Opcoes::ImprimirTarjaDenegada},
    {"MensagemIcmsDesonerado", Passo::kChave, &Opcoes::MensagemIcmsDesonerado},
    {"", Passo::kConferir},
    {"EmailEmitente", Passo::kTextoDado, &Opcoes::EmailEmitente},
    {"ImprimirVlrTotalDanfeSimplificado", Passo::kChave, &Opcoes::ImprimirVlrTotalDanfeSimplificado},
    {"MensagemIcmsMonofasico", Passo::kChave, &Opcoes::MensagemIcmsMonofasico},
    {"ExibirAcrescimoEDesconto", Passo::kChave, &Opcoes::ExibirAcrescimoEDesconto},
};

void AplicarOpcao(Passo passo, const Membro& membro, const std::string& valor, Opcoes& opcoes) {
  switch (passo) {
    case Passo::kTexto: opcoes.*std::get<std::string Opcoes::*>(membro) = valor; break;
    case Passo::kTarja: opcoes.*std::get<bool Opcoes::*>(membro) = valor == "1"; break;
    case Passo::kTextoDado:
      if (!valor.empty()) opcoes.*std::get<std::string Opcoes::*>(membro) = valor;
      break;
    case Passo::kChave:
      if (!valor.empty()) opcoes.*std::get<bool Opcoes::*>(membro) = StrToBool(valor);
      break;
    case Passo::kNumero:
      if (!valor.empty()) opcoes.*std::get<int Opcoes::*>(membro) = StrToInt(valor);
      break;
    default: break;
  }
}

report::DuplexMode ModoDuplex(TImprimirFrenteVersoKind frente_verso) {
  switch (frente_verso) {
    case TImprimirFrenteVersoKind::fvVertical: return report::DuplexMode::kVertical;
    case TImprimirFrenteVersoKind::fvHorizontal: return report::DuplexMode::kHorizontal;
    default: return report::DuplexMode::kOff;
  }
}

}  // namespace

std::string TkmrNFeDanfe::Parametro(std::string_view nome) const {
  return TkmrVornaltUtils::GetValueParam(Params(), nome);
}

std::string TkmrNFeDanfe::AplicarParametros() {
  report::PrintSettings& settings = vornalt_.PrintSettings;
  // Read where the template is chosen, since a file that it names is read then, and no earlier.
  std::optional<std::string> documento;
  for (const auto& [parametro, passo, membro] : kLinhas) {
    const std::string valor = parametro.empty() ? std::string() : Parametro(parametro);
    switch (passo) {
      case Passo::kVersao:
        if (!valor.empty()) SetVersao(StrToVersaoManual(valor, ""));
        break;
      case Passo::kLogotipo: settings.LogoFile = valor; break;
      case Passo::kCopias:
        if (!valor.empty()) settings.Copies = StrToInt(valor);
        break;
      // Every format given sets it, 2 HTML and any other PDF: a 1 after an HTML export is a PDF again, not more HTML.
      case Passo::kFormato:
        if (!valor.empty()) settings.Format = valor == "2" ? report::ExportFormat::kHtml : report::ExportFormat::kPdf;
        break;
      case Passo::kFrenteVerso:
        Dados().ImprimirFrenteVerso = StrToOrientacao(UpperCase(valor));
        settings.Duplex = ModoDuplex(Dados().ImprimirFrenteVerso);
        break;
      case Passo::kModelo:
        documento = LerDocumento();
        settings.TemplateFile = ArquivoModelo(Classificar(*documento), *documento);
        break;
      case Passo::kImpressora: settings.PrinterName = valor; break;
      case Passo::kSalvarComo:
        if (!valor.empty()) settings.ExportFile = valor;
        break;
      case Passo::kSemLogotipo:
        if (!FileExists(valor)) settings.LogoFile.clear();
        break;
      case Passo::kConferir: ConferirModelo(); break;
      default: AplicarOpcao(passo, membro, valor, Dados());
    }
  }
  return std::move(*documento);
}

std::string TkmrNFeDanfe::ArquivoModelo(TipoDocumento tipo, std::string_view documento) const {
  const bool paisagem = TkmrVornaltUtils::GetValueTag("tpImp", documento) == "2";
  const std::string_view do_danfe = paisagem ? "ModeloPaisagem" : "ModeloRetrato";
  const std::string modelo = Parametro(tipo == TipoDocumento::kCCe ? "ArquivoRtm" : do_danfe);
  return TrimView(modelo).empty() ? std::string() : TkmrVornaltUtils::ExpandPath(modelo);
}

void TkmrNFeDanfe::ConferirModelo() const {
  const std::string& arquivo = vornalt_.PrintSettings.TemplateFile;
  if (arquivo.empty()) throw EkmrNFeReportException("Arquivo RTM não definido.", DiretorioLogErro);
  if (!FileExists(arquivo)) {
    throw EkmrNFeReportException(Fmt(R"(Arquivo RTM "%s" não encontrado.)", arquivo), DiretorioLogErro);
  }
}

}  // namespace kmr::nfe
