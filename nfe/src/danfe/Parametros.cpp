// The print parameters: how the driver's Params reach the print data and the print settings.

#include <cstddef>
#include <functional>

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

template <class T>
struct Opcao {
  std::string_view parametro;
  T Opcoes::*membro;
};

// Set by every output, so an absent one is emptied.
constexpr Opcao<std::string> kTextosDaSaida[] = {
    {"FraseContingencia", &Opcoes::FraseContingencia}, {"FraseHomologacao", &Opcoes::FraseHomologacao},
    {"ProtocoloDPEC", &Opcoes::ProtocoloDPEC},         {"DataHoraDPEC", &Opcoes::DataHoraDPEC},
    {"ProtocoloEPEC", &Opcoes::ProtocoloEPEC},         {"DataHoraEPEC", &Opcoes::DataHoraEPEC},
    {"LineDelimiter", &Opcoes::LineDelimiter},
};

// Set by every output, and on only for "1".
constexpr Opcao<bool> kTarjas[] = {
    {"ImprimirTarjaCancelada", &Opcoes::ImprimirTarjaCancelada},
    {"ImprimirTarjaDenegada", &Opcoes::ImprimirTarjaDenegada},
};

// Those of the tables below keep their last value when absent.
constexpr Opcao<std::string> kTextos[] = {
    {"ConfigTextoRodapeEsq", &Opcoes::ConfigTextoRodapeEsq},
    {"ConfigTextoRodapeDir", &Opcoes::ConfigTextoRodapeDir},
};

constexpr Opcao<int> kNumeros[] = {
    {"InfCplMaxCol", &Opcoes::InfCplMaxCol},
    {"InfCplMaxRow", &Opcoes::InfCplMaxRow},
};

constexpr Opcao<bool> kChaves[] = {
    {"ImprimirVolume", &Opcoes::ImprimirVolume},
    {"ImprimirDuplicata", &Opcoes::ImprimirDuplicata},
    {"ImprimirUnidadeTributada", &Opcoes::ImprimirUnidadeTributada},
    {"MensagemPartilhaAutomatica", &Opcoes::MensagemPartilhaAutomatica},
    {"MensagemFCP", &Opcoes::MensagemFCP},
    {"ValidarRegrasNegocio", &Opcoes::ValidarRegrasNegocio},
    {"ImprimirObsCont", &Opcoes::ImprimirObsCont},
    {"ImprimirLocalRetiradaEntrega", &Opcoes::ImprimirLocalRetiradaEntrega},
    {"InfCplQuebrarLinhaAut", &Opcoes::InfCplQuebrarLinhaAut},
    {"MensagemIcmsDesonerado", &Opcoes::MensagemIcmsDesonerado},
};

// Read only once the template is known to exist, so a missing one leaves them as they were.
constexpr Opcao<std::string> kTextosDoModelo[] = {
    {"EmailEmitente", &Opcoes::EmailEmitente},
};

constexpr Opcao<bool> kChavesDoModelo[] = {
    {"ImprimirVlrTotalDanfeSimplificado", &Opcoes::ImprimirVlrTotalDanfeSimplificado},
    {"MensagemIcmsMonofasico", &Opcoes::MensagemIcmsMonofasico},
    {"ExibirAcrescimoEDesconto", &Opcoes::ExibirAcrescimoEDesconto},
};

std::string Ler(std::string_view params, std::string_view nome) {
  return TkmrVornaltUtils::GetValueParam(params, nome);
}

template <class T, std::size_t kTamanho, class Conversor>
void AplicarInformadas(std::string_view params, const Opcao<T> (&tabela)[kTamanho], Conversor converter,
                       Opcoes& opcoes) {
  for (const auto& [parametro, membro] : tabela) {
    if (const std::string valor = Ler(params, parametro); !valor.empty()) opcoes.*membro = converter(valor);
  }
}

void AplicarOpcoes(std::string_view params, Opcoes& opcoes) {
  for (const auto& [parametro, membro] : kTextosDaSaida) opcoes.*membro = Ler(params, parametro);
  for (const auto& [parametro, membro] : kTarjas) opcoes.*membro = Ler(params, parametro) == "1";
  AplicarInformadas(params, kTextos, std::identity(), opcoes);
  AplicarInformadas(params, kNumeros, StrToInt, opcoes);
  AplicarInformadas(params, kChaves, StrToBool, opcoes);
  opcoes.ImprimirFrenteVerso = StrToOrientacao(UpperCase(Ler(params, "ImprimirFrenteVerso")));
}

void AplicarOpcoesDoModelo(std::string_view params, Opcoes& opcoes) {
  AplicarInformadas(params, kTextosDoModelo, std::identity(), opcoes);
  AplicarInformadas(params, kChavesDoModelo, StrToBool, opcoes);
}

report::DuplexMode ModoDuplex(TImprimirFrenteVersoKind frente_verso) {
  switch (frente_verso) {
    case TImprimirFrenteVersoKind::fvVertical: return report::DuplexMode::kVertical;
    case TImprimirFrenteVersoKind::fvHorizontal: return report::DuplexMode::kHorizontal;
    default: return report::DuplexMode::kOff;
  }
}

}  // namespace

std::string TkmrNFeDanfe::Parametro(std::string_view nome) const { return Ler(Params(), nome); }

void TkmrNFeDanfe::AplicarParametros() {
  if (const std::string versao = Parametro("VersaoManual"); !versao.empty()) SetVersao(StrToVersaoManual(versao, ""));
  AplicarOpcoes(Params(), Dados());

  report::PrintSettings& settings = vornalt_.PrintSettings;
  if (const std::string copias = Parametro("QtdeCopias"); !copias.empty()) settings.Copies = StrToInt(copias);
  if (const std::string destino = Parametro("SalvarComo"); !destino.empty()) settings.ExportFile = destino;
  // Every format given sets it, 2 HTML and any other PDF: a 1 after an HTML export is a PDF again, not more HTML.
  if (const std::string formato = Parametro("FormatoExportacao"); !formato.empty()) {
    settings.Format = formato == "2" ? report::ExportFormat::kHtml : report::ExportFormat::kPdf;
  }
  settings.Duplex = ModoDuplex(dados_->ImprimirFrenteVerso);
  settings.PrinterName = Parametro("Impressora");
  const std::string logotipo = Parametro("LogotipoEmitente");
  settings.LogoFile = FileExists(logotipo) ? logotipo : "";
}

std::string TkmrNFeDanfe::ArquivoModelo(TipoDocumento tipo, std::string_view documento) const {
  const bool paisagem = TkmrVornaltUtils::GetValueTag("tpImp", documento) == "2";
  const std::string_view do_danfe = paisagem ? "ModeloPaisagem" : "ModeloRetrato";
  const std::string modelo = Parametro(tipo == TipoDocumento::kCCe ? "ArquivoRtm" : do_danfe);
  return TrimView(modelo).empty() ? std::string() : TkmrVornaltUtils::ExpandPath(modelo);
}

void TkmrNFeDanfe::AplicarModelo(TipoDocumento tipo, std::string_view documento) {
  const std::string arquivo = ArquivoModelo(tipo, documento);
  if (arquivo.empty()) throw EkmrNFeReportException("Arquivo RTM não definido.", DiretorioLogErro);
  if (!FileExists(arquivo)) {
    throw EkmrNFeReportException(Fmt(R"(Arquivo RTM "%s" não encontrado.)", arquivo), DiretorioLogErro);
  }
  vornalt_.PrintSettings.TemplateFile = arquivo;
  AplicarOpcoesDoModelo(Params(), Dados());
}

}  // namespace kmr::nfe
