#pragma once

#include "service/plugin/kmrPlugin.h"
#include "service/plugin/kmrPluginConfig.h"

namespace kmr::service {

// The validation plug-in's settings.
class TbzKestrumNFeConfig : public TkmrPluginCfgDelimited {
 protected:
  void Setup() override;
};

// Throws EqbException before start-up and after shut-down.
TbzKestrumNFeConfig& GetKestrumNFeConfig();

}  // namespace kmr::service
