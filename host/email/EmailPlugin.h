#pragma once

#include <memory>
#include <string_view>

#include "service/plugin/kmrPlugin.h"

namespace kmr::host {

inline constexpr std::string_view kEmailPluginName = "Email";

// The host's plug-in "Email". While it is started, the factory "THubService" makes its records, "PD_HubRequest".
//
// An account is a section of Plugins/Email/config.ini. One without a server writes each message to outbox/ under the
// host program's folder, as an .eml file.
class TkmrEmailPlugin : public service::TkmrBasePlugin, public service::IkmrRequestPlugin {
 public:
  void Start() override;
  void Stop() override;

  // Edits the account "DEFAULT", and stores its password encrypted.
  std::unique_ptr<service::TbzCustomConfigForm> CreateConfigView() override;

  // The only key is "sendEmail". It reads "Profile" (the account), "ConfigPath" (another settings file),
  // "EmailDestinatario", "CC", "CCo", "Assunto", "Mensagem", "isHTML" and "Anexos" (files, separated by ";"), and
  // writes "Enviado", "DataEnvio" and "Result" (where the message went). A failure throws.
  void ProcessRequest(TqbProduct& record, std::string_view key) override;
  void AllowRequest(TqbProduct& /*record*/) override {}
};

}  // namespace kmr::host
