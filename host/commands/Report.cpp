/*
 * Turns validation answers into the text, verdict and JSON that the command prints, and gathers
 * notes into one HTML page. ValidateWithControl runs the control, builds the text note by note and
 * passes the JSON through WithPackage, which adds the package to each note. TReportPage collects
 * the notes of such reports, and entries for files that failed, until Write has a control of its
 * own render them into a file.
 */
#include "host/commands/Report.h"

#include <unordered_map>

#include "backends/presenter/kmrPresenterDialogX.h"
#include "control/kmrKestrumClientX.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Finally.h"
#include "platform/runtime/Text.h"

namespace kmr::host {

using namespace platform;

TReport ValidateWithControl(std::string_view document) {
  control::TkmrKestrumClientX client;
  client.LoadConfig("");
  client.SetModoOperacao(control::TModoOperacao::moLocal);
  client.TipoResposta = control::TResposta::trJSON;
  const Json answer = Json::ParseLenient(client.ValidarXml(document, ""));
  // Known once the validation ran.
  TReport report{.packages = client.PacotesLocais()};
  // An answer without "notas" judged nothing, so its "mensagem" becomes the exception.
  if (!answer.Find("notas")) throw Exception(answer["mensagem"].Text());
  report.json = WithPackage(answer, report.packages);

  // The control's own text answer is delimited for programs; people get the same lines as from the plug-in.
  for (const Json& note : answer["notas"].Items()) {
    // An empty "valido" marks a note that did not pass, and one such note makes the whole report
    // not valid.
    const std::string& valid = note["valido"].Text();
    report.all_valid = report.all_valid && !valid.empty();
    // A blank line parts the notes. A rejected note "Nota 35" with two errors gives three lines:
    // its ID, then each error.
    report.text += Concat(report.text.empty() ? "" : "\n\n", note["ID"].Text(), valid.empty() ? "" : "\n", valid);
    for (const std::string_view list : {"erros", "alertas", "validacao"})
      for (const Json& message : note[list].Items()) report.text += "\n" + message.Text();
  }
  return report;
}

Json WithPackage(const Json& answer, const service::TPacotesDoLote& packages) {
  std::unordered_map<std::string_view, std::string_view> of_note;
  // The map holds views into `packages`, so nothing is copied. When an id is repeated, its first
  // entry stays.
  for (const service::TPacoteDaNota& note : packages.notas) of_note.try_emplace(note.id, note.pacotes.julgador);
  const auto package = [&](const Json& note) {
    std::string_view id = note["ID"].Text();
    // The report may write "Nota 3519" where the batch lists "3519", so the five characters of the
    // prefix are dropped before the lookup.
    if (id.starts_with("Nota ")) id.remove_prefix(5);
    const auto found = of_note.find(id);
    return std::string(found == of_note.end() ? std::string_view(packages.lote.julgador) : found->second);
  };

  Json with_package = Json::Object();
  // Names and items run in parallel, so one index serves both and the members keep their order.
  for (std::size_t i = 0; i < answer.Names().size(); ++i) {
    Json value = answer.Items()[i];
    if (answer.Names()[i] == "notas") {
      value = Json::Array();
      // Each note is taken by value, since the caller's answer must stay as it was.
      for (Json note : answer.Items()[i].Items()) value.Add(std::move(note.Add("pacote", package(note))));
    }
    with_package.Add(answer.Names()[i], std::move(value));
  }
  return with_package;
}

void TReportPage::Add(const TReport& report) {
  // Needs a report made with its JSON; the plug-in's has none unless it was asked for.
  for (const Json& note : report.json["notas"].Items()) notes_.Add(note);
}

void TReportPage::AddFailure(std::string_view file, std::string_view message) {
  notes_.Add(
      Json::Object().Add("ID", DecodeText(file)).Add("erros", Json::Array().Add(Json::String(DecodeText(message)))));
}

void TReportPage::Write(std::string_view path) const {
  control::TkmrKestrumClientX client;
  client.LoadConfig("");
  presenter::SetViewer([path](std::string_view page) { WriteFile(path, page); });
  // The viewer outlasts this call unless it is cleared, and it holds a view of `path`. It is
  // cleared even when ShowHtml throws.
  const Finally restore([] { presenter::SetViewer({}); });
  client.ShowHtml(Json::Object().Add("notas", notes_).Dump());
}

}  // namespace kmr::host
