#pragma once

// What headless Chromium makes of a page, once it has loaded and its scripts have run.

#include <string>
#include <string_view>

namespace kmr::test {

std::string DomInChromium(std::string_view html);

// Writes the page as it would be printed; see Pdf.h.
void PrintInChromium(std::string_view html, std::string_view pdf_path);

}  // namespace kmr::test
