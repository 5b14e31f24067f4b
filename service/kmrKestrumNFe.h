#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backends/engine/Kestrum.h"
#include "platform/runtime/StringList.h"

namespace kmr::service {

// The validation engine as the service drives it. The engine sees the five properties at each run.
class TkmrKestrumNFe {
 public:
  std::string PathXsd;
  std::string MappingXsdFileName;
  std::string PathScript;
  std::string ScriptIn;
  std::string ScriptOut;

  // The engine's answer, given its settings or only the schema package. A run that reaches no verdict throws
  // engine::EngineError.
  std::string executarConverter(std::string_view input, const platform::StringList& params);
  std::string executarConverter(std::string_view input, std::string_view versao);
  // For a batch parsed beforehand, which the engine takes and frees.
  std::string executarConverter(platform::XmlDocument input, const platform::StringList& params);

  // The compiled script, or else the message of the failure.
  std::string compilarScript(std::string_view script) const;

  // The faults of the script's rules (engine::IKestrum::EnsaiarRegras) over the notes of `notas`, of the manual
  // `versao_manual`, checking neither their schema nor their signature; with no notes, those of the rules that do not
  // compile. Throws engine::EngineError for a fault of the script outside its rules.
  std::vector<engine::RuleFault> ensaiarRegras(std::string_view script, std::string_view notas,
                                               std::string_view versao_manual, std::string_view tabela_aliquotas = {});

 private:
  engine::IKestrum& Configurado();  // with the three paths above

  std::unique_ptr<engine::IKestrum> converter_ = engine::CoKestrum::Create();
};

}  // namespace kmr::service
