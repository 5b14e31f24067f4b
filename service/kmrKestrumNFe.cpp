#include "service/kmrKestrumNFe.h"

#include <utility>

#include "platform/runtime/Text.h"

namespace kmr::service {

using namespace platform;

engine::IKestrum& TkmrKestrumNFe::Configurado() {
  converter_->SetPathXsd(PathXsd);
  converter_->SetMappingXsdFileName(MappingXsdFileName);
  converter_->SetPathScript(PathScript);
  return *converter_;
}

std::string TkmrKestrumNFe::executarConverter(std::string_view input, const StringList& params) {
  return Configurado().Executar(ScriptIn, ScriptOut, input, params.Text());
}

std::string TkmrKestrumNFe::executarConverter(XmlDocument input, const StringList& params) {
  return Configurado().Executar(ScriptIn, ScriptOut, std::move(input), params.Text());
}

std::string TkmrKestrumNFe::executarConverter(std::string_view input, std::string_view versao) {
  return executarConverter(input, StringList(Concat("Versao=", versao)));
}

std::string TkmrKestrumNFe::compilarScript(std::string_view script) const {
  try {
    return converter_->Compilar(script);
  } catch (const engine::EngineError& error) {
    return error.what();
  }
}

std::vector<engine::RuleFault> TkmrKestrumNFe::ensaiarRegras(std::string_view script, std::string_view notas,
                                                             std::string_view versao_manual,
                                                             std::string_view tabela_aliquotas) {
  StringList params;
  params.Add(Concat("VersaoManual=", versao_manual));
  params.Add(Concat("TabelaAliquotaPorEstado=", tabela_aliquotas));
  params.Add("ValidarEsquema=false");
  params.Add("ValidarAssinatura=false");
  converter_->SetPathScript(PathScript);
  return converter_->EnsaiarRegras(script, notas, params.Text());
}

}  // namespace kmr::service
