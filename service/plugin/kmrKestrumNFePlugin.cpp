#include "service/plugin/kmrKestrumNFePlugin.h"

#include "service/plugin/bzCustomConfigForm.h"
#include "service/plugin/kmrKestrumNFeConfig.h"
#include "service/plugin/kmrKestrumNFeFactory.h"

const char* PluginName() { return kmr::service::GetKestrumNFeConfig().PluginName.c_str(); }
const char* PluginClassName() { return "TkmrKestrumNFePlugin"; }

namespace kmr::service {

std::unique_ptr<TqbComponent> TkmrKestrumNFePlugin::CreateComponent(std::string_view type, std::string_view name,
                                                                    std::string_view defaults_file_name) {
  return KestrumNFePluginFactory().CreateComponent(type, name, defaults_file_name);
}

std::unique_ptr<TbzCustomConfigForm> TkmrKestrumNFePlugin::CreateConfigView() {
  auto form = std::make_unique<TbzCustomConfigForm>(GetKestrumNFeConfig());
  form->CreateConfigView();
  return form;
}

void TkmrKestrumNFePlugin::ProcessRequest(TqbProduct& record, std::string_view key) {
  const auto track = TkmrKestrumNFeTrackFactory::CreateTrack(key);
  track->Product = &record;
  track->RunWorkFlow(WorkFlowName(key));
}

}  // namespace kmr::service
