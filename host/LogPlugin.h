#pragma once

#include <functional>
#include <string_view>

#include "service/plugin/kmrPlugin.h"
#include "service/utils/kmrKestrumNFeUtils.h"

namespace kmr::host {

// The host's plug-in "log": appends a UTF-8 line for each message to the file that it is given.
class TkmrLogPlugin : public service::TkmrBasePlugin, public service::IkmrLogPlugin {
 public:
  // Messages above it are dropped. Start reads it from "Nivel" of Plugins/log/config.ini.
  int Level = service::kLogExceptions;

  // Hears every message, whatever the level, on the thread of its request. Set it while no request runs.
  std::function<void(std::string_view message, int level)> OnMessage;

  void Start() override;
  void Log(std::string_view message, int code, int level, std::string_view file_name) override;
  bool Keeps(int level) const override { return OnMessage || level <= Level; }
};

}  // namespace kmr::host
