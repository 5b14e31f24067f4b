#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/forms/Controls.h"
#include "service/plugin/kmrPluginConfig.h"

namespace kmr::service {

// The panel of one setting: a label, the control that its descriptor's "Kind" asks for, and perhaps a note.
class TkmrFormContainer : public platform::TPanel {
 public:
  TkmrFormContainer(std::string_view item_name, int position, platform::StringList properties);

  const std::string ItemName;  // the key
  const int Position;          // among the declared keys
  const platform::StringList Properties;

  platform::TLabel& Label = Add<platform::TLabel>();
  platform::TControl* Input = nullptr;  // named "ed" or "ch" + key; null for an unknown kind

  // Throws EqbDynamicFieldException when the descriptor has no "Kind".
  void BuildControl();

  // Whether the input is required and blank.
  bool IsMissing() const;

 private:
  platform::TControl* AddInput(std::string_view kind);
};

// A plug-in's settings dialog, built from its declared keys. The host calls LoadConfig, shows it, and then calls
// CheckConfig and SaveConfig.
class TbzCustomConfigForm : public platform::TForm {
 public:
  // The settings must outlive the form.
  explicit TbzCustomConfigForm(TkmrPluginConfig& plugin_config);

  TkmrPluginConfig& PluginConfig;

  // Adds a panel for each visible key.
  void CreateConfigView();

  // The panels that have an input, in order.
  const std::vector<TkmrFormContainer*>& Fields() const { return fields_; }

  // Values appear as they are stored, but for secrets; one that this user's key cannot read appears empty.
  void LoadConfig();

  // Colours the first required input that is blank, and throws EqbDynamicFieldRequiredException.
  void CheckConfig();

  // Writes the values that changed since LoadConfig, and a secret that the file holds in plain text; every other line
  // of the file stays as it is.
  void SaveConfig();

 private:
  // What an input shows, as a text: a check box's is "1" or "0".
  static std::string Shown(const TkmrFormContainer& field);

  std::vector<TkmrFormContainer*> fields_;
  std::vector<std::optional<std::string>> loaded_;  // Shown() of each field after LoadConfig; none to write it anyway
};

}  // namespace kmr::service
