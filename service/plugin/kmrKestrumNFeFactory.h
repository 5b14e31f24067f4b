#pragma once

// The service's factory "kmrKestrumNFePlugin": its request records, and the table that turns a key into a workflow.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "infra/kmrBox.h"
#include "infra/kmrQuarnFactory.h"

namespace kmr::service {

struct TRequest {
  std::string_view key;                   // ignores case
  std::vector<std::string_view> workers;  // registered names, in the order in which they run
};

const std::vector<TRequest>& RequestTable();

inline std::string WorkFlowName(std::string_view key) { return platform::Concat("WF_", key); }

// Throws before start-up and after shut-down.
TqbComponentFactory& KestrumNFePluginFactory();

// The steps of start-up and shut-down.
void RegisterKestrumNFePluginFactory();
void UnregisterKestrumNFePluginFactory();

// The small factory "PD_KestrumNFe".
struct TkmrKestrumNFeFactory {
  // The full request record for an empty `variant`, or else "PD_REGRA", "PD_GRUPO" or "PD_RELACIONAMENTO". Any other
  // spelling throws EkmrException.
  static std::unique_ptr<TqbComponent> CreateComponent(std::string_view variant, std::string_view defaults_file_name);
};

// The small factory "TK_KestrumNFe".
struct TkmrKestrumNFeTrackFactory {
  // CreateTrack of the empty key.
  static std::unique_ptr<TqbComponent> CreateComponent(std::string_view name, std::string_view defaults_file_name);

  // A track with the workflow of that key: none for an unknown key, and all for the empty one. Throws EqbException
  // when a workflow or worker is not registered.
  static std::unique_ptr<TqbTrack> CreateTrack(std::string_view key);
};

}  // namespace kmr::service
