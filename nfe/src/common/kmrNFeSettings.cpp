/*
 * Turns the DANFE print settings into text, announces changes of the certificate list and reads
 * long INI values. GetParams gathers the settings into lines and takes the report paths through
 * the getters, which fill in the installed template when none is set. Those getters are const yet
 * write the mutable members, so threads that share one settings object need a lock even for
 * reading.
 */
#include "nfe/src/common/kmrNFeSettings.h"

#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/utils/Conversoes.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;

namespace {

// The path found is kept in the caller's member, so ExpandPath runs only while that is empty;
// setting a template to the empty text brings the installed one back at the next read. The result
// refers to the member and is not a copy.
const std::string& OuInstalado(std::string& modelo, std::string_view arquivo) {
  if (modelo.empty()) modelo = vornalt::TkmrVornaltUtils::ExpandPath(Concat("Templates\\Vm50a\\Danfe\\", arquivo));
  return modelo;
}

std::string Booleano(bool valor) { return valor ? "-1" : "0"; }

}  // namespace

const std::string& TDanfeSettings::ModeloRetrato() const { return OuInstalado(modelo_retrato_, "retrato.rtm"); }

const std::string& TDanfeSettings::ModeloPaisagem() const { return OuInstalado(modelo_paisagem_, "paisagem.rtm"); }

const std::string& TDanfeSettings::ModeloRetratoCancelamento() const {
  return OuInstalado(modelo_retrato_cancelamento_, "RetratoCanc.rtm");
}

const std::string& TDanfeSettings::ModeloDanfeXmlResumo() const {
  return OuInstalado(modelo_danfe_xml_resumo_, "Resumo.rtm");
}

std::string TDanfeSettings::GetImprimirFrenteVersoStr() const { return OrientacaoToStr(ImprimirFrenteVerso); }

std::string TDanfeSettings::GetParams() const {
  const std::pair<std::string_view, std::string> parametros[] = {
      {"ModeloRetrato", ModeloRetrato()},
      {"ModeloPaisagem", ModeloPaisagem()},
      {"LogotipoEmitente", LogotipoEmitente},
      {"FraseContingencia", FraseContingencia},
      {"FraseHomologacao", FraseHomologacao},
      {"QtdeCopias", std::to_string(QtdeCopias)},
      {"ImprimirVolume", Booleano(ImprimirVolume)},
      {"ImprimirDuplicata", Booleano(ImprimirDuplicata)},
      {"ImprimirUnidadeTributada", Booleano(ImprimirUnidadeTributada)},
      {"ModeloRetratoCancelamento", ModeloRetratoCancelamento()},
      {"MensagemPartilhaAutomatica", Booleano(MensagemPartilhaAutomatica)},
      {"MensagemFCP", Booleano(MensagemFCP)},
      {"ImprimirFrenteVerso", GetImprimirFrenteVersoStr()},
      {"ImprimirLocalRetiradaEntrega", Booleano(ImprimirLocalRetiradaEntrega)},
      {"InfCplQuebrarLinhaAut", Booleano(InfCplQuebrarLinhaAut)},
      {"MensagemIcmsDesonerado", Booleano(MensagemIcmsDesonerado)},
      {"ModeloDanfeXmlResumo", ModeloDanfeXmlResumo()},
      {"EmailEmitente", EmailEmitente},
  };
  std::string linhas;
  for (const auto& [nome, valor] : parametros) linhas += Concat(nome, "=", valor, kCrLf);
  return linhas;
}

void TkmrCertStringNFe::SetText(std::string_view text) {
  const std::string texto(text);  // the argument may view one of the lines being replaced
  // The qualified name reaches the base class; an unqualified call would enter this method again
  // without end.
  StringList::SetText(texto);
  if (OnSetText) OnSetText(texto);
}

std::string LerValorIniLongo(const IniFile& ini, std::string_view secao, std::string_view chave,
                             std::string_view padrao) {
  constexpr int kMaximo = 200001;
  // A longer value is cut at the limit without any sign to the caller.
  return LeftStr(ini.ReadString(secao, chave, padrao), kMaximo);
}

}  // namespace kmr::nfe
