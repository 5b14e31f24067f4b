#include "backends/report/TemplateRenderer.h"

#include <string_view>
#include <utility>
#include <vector>

#include "backends/report/Logo.h"
#include "backends/report/layout/Pagination.h"
#include "backends/report/output/Writers.h"
#include "platform/runtime/Desktop.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Process.h"
#include "platform/runtime/Text.h"

namespace kmr::report {
namespace {

using namespace platform;

Document LayOut(const PrintSettings& settings) {
  const std::shared_ptr<const Template> report = LoadTemplate(settings.TemplateFile);
  const Json json = Json::ParseLenient(settings.ReportData.empty() ? std::string_view("[]") : settings.ReportData);
  const Record data = IndexReportData(json);
  const Scope all{&data};

  Document document{report->title, report->font, report->width, report->height, LoadLogo(settings.LogoFile)};
  Typesetter typesetter(report->font);
  Composer composer(typesetter, document.logo, settings.ValidateSubreports);
  for (const Record& record : composer.Records(report->dataset, all)) {
    for (Drawing& page : Paginate(*report, all.Enter(record), composer)) document.pages.push_back(std::move(page));
  }
  if (document.pages.empty()) throw EReportError("Não há dados para imprimir.");
  return document;
}

std::string SidesOption(DuplexMode duplex) {
  switch (duplex) {
    case DuplexMode::kVertical: return "sides=two-sided-long-edge";
    case DuplexMode::kHorizontal: return "sides=two-sided-short-edge";
    case DuplexMode::kOff: break;
  }
  return "sides=one-sided";
}

}  // namespace

void TemplateRenderer::Print(const PrintSettings& settings) {
  if (settings.Copies < 1) throw EReportError(Fmt("Quantidade de cópias inválida: %d.", settings.Copies));

  std::vector<std::string> command = {"lp", "-n", std::to_string(settings.Copies), "-o", SidesOption(settings.Duplex)};
  if (settings.Copies > 1) command.insert(command.end(), {"-o", "collate=true"});
  if (!settings.PrinterName.empty()) command.insert(command.end(), {"-d", settings.PrinterName});
  RunProgram(command, {.input = WritePdf(LayOut(settings))});
}

void TemplateRenderer::Preview(const PrintSettings& settings) { ShowOnDesktop(WritePdf(LayOut(settings)), ".pdf"); }

void TemplateRenderer::Export(const PrintSettings& settings) {
  if (TrimView(settings.ExportFile).empty()) throw EReportError("Arquivo de destino da exportação não definido.");
  const Document document = LayOut(settings);
  WriteFile(settings.ExportFile, settings.Format == ExportFormat::kHtml ? WriteHtml(document) : WritePdf(document));
}

void TemplateRenderer::Edit(const PrintSettings& settings) { OpenOnDesktop(settings.TemplateFile); }

}  // namespace kmr::report
