#pragma once

// The report of `kestrum validar`, and the two uses that the command makes of the control.

#include <string>
#include <string_view>

#include "platform/runtime/Json.h"
#include "service/utils/PacoteDaNota.h"

namespace kmr::host {

struct TReport {
  std::string text;
  platform::Json json;  // each note with its "pacote"; null when it was not asked for
  bool all_valid = true;
  service::TPacotesDoLote packages;
};

// Gives each note of a JSON report the package that judged it: its own, found by its Id, or else the batch's.
platform::Json WithPackage(const platform::Json& answer, const service::TPacotesDoLote& packages);

// In local mode, with the settings of NfeConfig.ini, with its JSON. Throws the control's failures.
TReport ValidateWithControl(std::string_view document);

// The notes of several files, as one page.
class TReportPage {
 public:
  // The notes of the report's JSON.
  void Add(const TReport& report);

  // A file that got no verdict is shown as a rejected note, so that the page cannot look better than the run.
  void AddFailure(std::string_view file, std::string_view message);

  // In the page language of NfeConfig.ini.
  void Write(std::string_view path) const;

 private:
  platform::Json notes_ = platform::Json::Array();
};

}  // namespace kmr::host
