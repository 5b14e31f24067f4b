#pragma once

// What a host and its plug-ins know of each other. A plug-in is an IkmrPlugin, and is asked for its other interfaces
// with As<>. Requests and log lines arrive on any thread.

#include <memory>
#include <string_view>

#include "infra/kmrBasicTypes.h"

namespace kmr::service {

class TbzCustomConfigForm;

// The name under which the host registers the validation plug-in, and of its settings folder.
inline constexpr std::string_view kPluginName = "KestrumNFE";

class IkmrPlugin {
 public:
  virtual ~IkmrPlugin() = default;

  virtual std::unique_ptr<TqbComponent> CreateComponent(std::string_view type, std::string_view name,
                                                        std::string_view defaults_file_name) = 0;
  virtual void Start() = 0;
  virtual void Stop() = 0;

  // Null when the plug-in has no settings dialog.
  virtual std::unique_ptr<TbzCustomConfigForm> CreateConfigView() = 0;
};

class IkmrRequestPlugin {
 public:
  virtual ~IkmrRequestPlugin() = default;

  // Runs the request of that key, in any case, over the record, and leaves the answer in its elements.
  virtual void ProcessRequest(TqbProduct& record, std::string_view key) = 0;
  virtual void AllowRequest(TqbProduct& record) = 0;
};

// The host's plug-in "log".
class IkmrLogPlugin {
 public:
  virtual ~IkmrLogPlugin() = default;

  virtual void Log(std::string_view message, int code, int level, std::string_view file_name) = 0;

  // Whether a message of `level` would be heard at all: one that would not need not be made.
  virtual bool Keeps(int /*level*/) const { return true; }
};

// A plug-in with the default factory's components, nothing to start and no dialog.
class TkmrBasePlugin : public IkmrPlugin {
 public:
  std::unique_ptr<TqbComponent> CreateComponent(std::string_view type, std::string_view name,
                                                std::string_view defaults_file_name) override;
  void Start() override {}
  void Stop() override {}
  std::unique_ptr<TbzCustomConfigForm> CreateConfigView() override;
};

}  // namespace kmr::service
