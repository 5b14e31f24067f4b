#include "service/kmrKestrumNFe.h"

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

std::string TkmrKestrumNFe::executarConverter(const XmlDocument& input, const StringList& params) {
  return Configurado().Executar(ScriptIn, ScriptOut, input, params.Text());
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

void TkmrKestrumNFe::verificarScript(std::string_view script) {
  converter_->SetPathScript(PathScript);
  converter_->Compilar(script);
}

}  // namespace kmr::service
