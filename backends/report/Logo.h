#pragma once

#include <string_view>

#include "backends/report/Drawing.h"

namespace kmr::report {

// Reads a PNG, JPEG, BMP or GIF file; an empty path gives no picture. Throws EReportError when it is no image.
Picture LoadLogo(std::string_view path);

}  // namespace kmr::report
