// Construction, and the checks and look-ups that all kinds share.

#include "nfe/src/events/kmrNFeEventos.h"

#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/events/kinds/Regras.h"
#include "nfe/src/events/kmrNFeEventosUtils.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;

TkmrNFeEventos::TkmrNFeEventos(vornalt::TkmrVornalt& servico, vornalt::TkmrVornaltUtils& utils,
                               const TkmrEmailSettings& email, TkmrNFeDanfe& danfe, Texto diretorio_log_erro)
    : TkmrEventos(servico, utils, email), danfe_(danfe) {
  DiretorioLogErro = diretorio_log_erro;
}

bool TkmrNFeEventos::SomenteNumeros(Texto texto) { return texto.empty() || IsDigits(texto); }

bool TkmrNFeEventos::CodigoOrgaoValido(int codigo) {
  constexpr std::pair<int, int> kFaixas[] = {{11, 17}, {21, 29}, {31, 33}, {35, 35}, {41, 43}, {50, 53}, {90, 91}};
  for (const auto& [primeiro, ultimo] : kFaixas) {
    if (codigo >= primeiro && codigo <= ultimo) return true;
  }
  return false;
}

bool TkmrNFeEventos::FusoHorarioValido(Texto fuso) {
  return TkmrEventosXMLUtils::SeguePadrao(fuso, "-##:##") || TkmrEventosXMLUtils::SeguePadrao(fuso, "+##:##");
}

bool TkmrNFeEventos::DataHoraValida(Texto data_hora) {
  return TrimView(data_hora).empty() || IsDataHoraXsd(data_hora) || TryStrToDateTime(data_hora);
}

bool TkmrNFeEventos::IsDataHoraXsd(Texto data_hora) {
  return TkmrEventosXMLUtils::SeguePadrao(data_hora, "####-##-##T##:##:##");
}

std::string TkmrNFeEventos::FormatarDataHora(Texto data_hora) {
  data_hora = TrimView(data_hora);
  if (IsDataHoraXsd(data_hora)) return std::string(data_hora);
  return FormatDateTime(R"(yyyy-mm-dd"T"hh:nn:ss)", data_hora.empty() ? Now() : StrToDateTime(data_hora));
}

void TkmrNFeEventos::VerificarParametro(bool falhou, Texto mensagem) const {
  if (falhou) throw EkmrEventoCheckParams(mensagem, DiretorioLogErro);
}

void TkmrNFeEventos::ValidarDadosEvento(Texto data_hora, Texto fuso, Texto chave) const {
  eventos::Conferir(eventos::DadosBasicos(), {.chave = chave, .data_hora = data_hora, .fuso = fuso}, DiretorioLogErro);
}

bool TkmrNFeEventos::EventoAutorizado(Texto xml_ou_arquivo) const {
  std::string xml(xml_ou_arquivo);
  if (FileExists(xml)) {
    xml = ReadTextFile(xml);
  } else if (!HasPathSeparator(xml)) {
    xml = TkmrEventosXMLLogs::LoadLog(xml, DiretorioLog);
  }
  return IsOneOf(utils_.GetValueTag("cStat", xml, "retEvento"), {"135", "136"});
}

void TkmrNFeEventos::VerificarCCeAutorizada(Texto xml_cce) const {
  VerificarParametro(!EventoAutorizado(xml_cce), "A CCe não está Autorizada.");
}

std::string TkmrNFeEventos::CarregarTemplateEvento(Texto nome) const {
  if (VersaoManual >= TVersaoManual::vm50a) return CarregarTemplate(nome);
  return TkmrEventosXMLUtils::LoadTemplate(ForaDaPastaDoManual(DiretorioTemplates, nome));
}

std::string TkmrNFeEventos::CarregarTemplateCartaCorrecao(Texto nome) const {
  if (VersaoManual >= TVersaoManual::vm50a) return CarregarTemplate(nome);
  const std::string arquivo = utils_.ExpandPath(ForaDaPastaDoManual(DiretorioTemplates, Concat("cce/", UF, "/", nome)));
  if (FileExists(arquivo)) return TkmrEventosXMLUtils::LoadTemplate(arquivo);
  throw EkmrEventoFileNotFoundException(Fmt("Arquivo de template não encontrado: %s", arquivo), DiretorioLogErro);
}

std::string TkmrNFeEventos::GetCaminhoEsquema(Texto arquivo) const {
  return ForaDaPastaDoManual(DiretorioEsquemas, arquivo);
}

void TkmrNFeEventos::DispararDownloadNFe(Texto arquivo) const {
  if (OnDownloadNFe) OnDownloadNFe(arquivo);
}

void TkmrNFeEventos::DispararXmlCanDestinatario(Texto arquivo) const {
  if (OnXmlCanDestinatario) OnXmlCanDestinatario(arquivo);
}

}  // namespace kmr::nfe
