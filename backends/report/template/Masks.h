#pragma once

#include <string>
#include <string_view>

namespace kmr::report {

// Turns a raw value into its printed form. A value that does not suit the mask stays as it is.
using Mask = std::string (*)(std::string_view value);

// Throws EReportError for an unknown name.
Mask FindMask(std::string_view name);

}  // namespace kmr::report
