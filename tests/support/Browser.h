#pragma once

#include <string>
#include <string_view>

namespace kmr::test {

// The document as headless Chromium holds it once the page has loaded and its scripts have run.
std::string DomInChromium(std::string_view html);

}  // namespace kmr::test
