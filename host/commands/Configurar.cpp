#include "host/commands/Commands.h"
#include "host/commands/Terminal.h"
#include "service/plugin/bzCustomConfigForm.h"
#include "service/plugin/kmrPluginManager.h"

namespace kmr::host {

using namespace platform;
using namespace service;

namespace {

// Asks again while a required field is blank or the plug-in refuses what was typed, saying why. False when the input
// ends first.
bool Ask(const TkmrFormContainer& field, const TkmrPluginConfig& config) {
  auto& edit = As<TEdit>(*field.Input);
  const bool secret = edit.PasswordChar != '\0';
  while (true) {
    const std::string shown = secret && !edit.Text.empty() ? std::string(8, edit.PasswordChar) : edit.Text;
    const auto answer = Prompt(Format("%s (%s) [%s]: ", field.Label.Text, field.ItemName, shown), secret);
    if (!answer) return false;
    // What was already stored is not judged again: only what is typed.
    std::string problem;
    if (!answer->empty() && *answer != "-") problem = config.ProblemWith(field.ItemName, *answer);
    if (!problem.empty()) {
      PrintFailure(problem);
      continue;
    }
    if (!answer->empty()) edit.Text = *answer == "-" ? "" : *answer;
    if (!field.IsMissing()) return true;
    PrintFailure(Format("O campo %s é obrigatório.", field.ItemName));
  }
}

}  // namespace

ExitCode Configurar(std::string_view plugin_name) {
  const auto form = GetPlugin<IkmrPlugin>(plugin_name).CreateConfigView();
  form->LoadConfig();
  PrintAnswer("Enter mantém o valor entre colchetes e \"-\" o apaga. Campos com * são obrigatórios.");
  for (const TkmrFormContainer* field : form->Fields()) {
    if (!Ask(*field, form->PluginConfig)) {
      PrintFailure("A entrada terminou antes da última pergunta; nada foi gravado.");
      return ExitCode::kFailure;
    }
  }
  form->CheckConfig();
  form->SaveConfig();
  PrintAnswer("Configuração gravada em " + form->PluginConfig.PluginFilePath());
  return ExitCode::kSuccess;
}

}  // namespace kmr::host
