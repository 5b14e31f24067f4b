#pragma once

#include "service/plugin/kmrPlugin.h"
#include "service/plugin/kmrPluginConfig.h"

namespace kmr::service {

// The validation plug-in's settings.
class TbzKestrumNFeConfig : public TkmrPluginCfgDelimited {
 public:
  // The schema folder must hold an installed package, a flag be "true" or "false", and a count a whole number.
  std::string ProblemWith(std::string_view key, std::string_view value) const override;

 protected:
  void Setup() override;
};

// Throws EqbException before start-up and after shut-down.
TbzKestrumNFeConfig& GetKestrumNFeConfig();

}  // namespace kmr::service
