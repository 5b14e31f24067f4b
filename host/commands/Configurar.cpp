#include "host/commands/Commands.h"
#include "host/commands/Terminal.h"
#include "service/plugin/bzCustomConfigForm.h"
#include "service/plugin/kmrPluginManager.h"

namespace kmr::host {

using namespace platform;
using namespace service;

namespace {

// Asks again while a required field is blank, unless the input has ended.
void Ask(const TkmrFormContainer& field) {
  auto& edit = As<TEdit>(*field.Input);
  const bool secret = edit.PasswordChar != '\0';
  do {
    const std::string shown = secret && !edit.Text.empty() ? std::string(8, edit.PasswordChar) : edit.Text;
    const auto answer = Prompt(Format("%s (%s) [%s]: ", field.Label.Text, field.ItemName, shown), secret);
    if (!answer) return;
    if (!answer->empty()) edit.Text = *answer == "-" ? "" : *answer;
  } while (field.IsMissing());
}

}  // namespace

ExitCode Configurar(std::string_view plugin_name) {
  const auto form = GetPlugin<IkmrPlugin>(plugin_name).CreateConfigView();
  form->LoadConfig();
  PrintAnswer("Enter mantém o valor entre colchetes e \"-\" o apaga. Campos com * são obrigatórios.");
  for (const TkmrFormContainer* field : form->Fields()) Ask(*field);
  for (const TkmrFormContainer* field : form->Fields()) {
    if (field->IsMissing()) PrintFailure(Format("O campo %s é obrigatório; nada foi gravado.", field->ItemName));
  }
  form->CheckConfig();
  form->SaveConfig();
  PrintAnswer("Configuração gravada em " + form->PluginConfig.PluginFilePath());
  return ExitCode::kSuccess;
}

}  // namespace kmr::host
