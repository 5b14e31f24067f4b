#pragma once

#include <vector>

#include "backends/report/layout/Composer.h"

namespace kmr::report {

// The pages of one record of the template's dataset, numbered from 1. Throws EReportError when the fixed bands leave
// no room for the others.
std::vector<Drawing> Paginate(const Template& report, const Scope& scope, Composer& composer);

}  // namespace kmr::report
