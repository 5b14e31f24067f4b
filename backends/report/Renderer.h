#pragma once

// The door to the report renderer, which sees nothing but the print settings.

#include <memory>
#include <string>

#include "platform/runtime/Exception.h"

namespace kmr::report {

KMR_EXCEPTION(EReportError, platform::Exception);

enum class ExportFormat { kPdf = 0, kHtml = 2 };
enum class DuplexMode { kOff = 0, kVertical = 1, kHorizontal = 2 };

struct PrintSettings {
  std::string TemplateFile;
  std::string ReportData;  // JSON, which may hold raw line breaks; every printed value comes from it
  std::string Xml;         // the document and the print parameters, kept here for their writer
  std::string Params;
  std::string LogoFile;     // empty for none
  std::string PrinterName;  // empty for the default printer
  int Copies = 1;
  DuplexMode Duplex = DuplexMode::kOff;
  std::string ExportFile;
  ExportFormat Format = ExportFormat::kPdf;
  bool ValidateSubreports = false;  // a dataset that the template names and the data lacks is an error
};

// Several threads may call one renderer at once. A failure throws, with a message for the user.
class Renderer {
 public:
  virtual ~Renderer() = default;

  virtual void Print(const PrintSettings& settings) = 0;
  virtual void Preview(const PrintSettings& settings) = 0;
  virtual void Export(const PrintSettings& settings) = 0;
  virtual void Edit(const PrintSettings& settings) = 0;  // opens the template
};

// Never null: a TemplateRenderer, unless it was replaced.
std::shared_ptr<Renderer> CurrentRenderer();

// Replaces the renderer of the whole process; null restores the default.
void SetRenderer(std::shared_ptr<Renderer> renderer);

}  // namespace kmr::report
