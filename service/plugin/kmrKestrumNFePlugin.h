#pragma once

// The door through which a host drives the validation service.

#include "service/plugin/kmrPlugin.h"

extern "C" {

// The name to register the plug-in under. Throws EqbException while no TkmrService lives.
const char* PluginName();

// The class to ask the plug-in manager for.
const char* PluginClassName();
}

namespace kmr::service {

// It keeps no state, so any number of threads may run requests at once, each on its own record.
class TkmrKestrumNFePlugin : public IkmrRequestPlugin, public TkmrBasePlugin {
 public:
  // "PD_KestrumNFe" gives a request record; `name` chooses its variant.
  std::unique_ptr<TqbComponent> CreateComponent(std::string_view type, std::string_view name,
                                                std::string_view defaults_file_name) override;

  std::unique_ptr<TbzCustomConfigForm> CreateConfigView() override;

  // Throws only for a key that it does not serve. A worker's failure is an answer in the element "Resultado".
  void ProcessRequest(TqbProduct& record, std::string_view key) override;

  // Decides nothing: a host that faces the network checks "Login" and "Senha" itself.
  void AllowRequest(TqbProduct& /*record*/) override {}
};

}  // namespace kmr::service
