#pragma once

// Private to this folder: the report's drawing done with pango, cairo and gdk-pixbuf.

#include <memory>
#include <string>
#include <string_view>

#include "backends/report/Drawing.h"
#include "backends/report/Typesetter.h"

namespace kmr::report {

std::unique_ptr<Typesetter::Engine> NewTypesetter(std::string_view family);
std::string DrawPdf(const Document& document);
Picture ReadLogo(std::string_view path);  // the path is not empty

}  // namespace kmr::report
