#pragma once

#include <string>

#include "backends/report/Drawing.h"

namespace kmr::report {

// With real text in embedded fonts, and vector rules and bars. Throws EReportError.
std::string WritePdf(const Document& document);

// One page that needs no other file, with an inline SVG for each sheet.
std::string WriteHtml(const Document& document);

}  // namespace kmr::report
