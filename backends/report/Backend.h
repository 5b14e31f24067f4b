#pragma once

// The graphics libraries and the many that they need are loaded only by a program that prints: what calls them is the
// library kPrintBackendFile, whose function kPrintBackendEntry gives this.

#include <memory>
#include <string>
#include <string_view>

#include "backends/report/Drawing.h"
#include "backends/report/Typesetter.h"

namespace kmr::report {

struct PrintBackend {
  std::unique_ptr<Typesetter::Engine> (*typesetter)(std::string_view family);
  std::string (*write_pdf)(const Document& document);  // as WritePdf
  Picture (*load_logo)(std::string_view path);         // as LoadLogo
};

inline constexpr char kPrintBackendFile[] = "kmrPrintLib.so";
inline constexpr char kPrintBackendEntry[] = "kmrPrintBackend";

// Loads it on first use. Throws EInOutError.
const PrintBackend& LoadPrintBackend();

}  // namespace kmr::report
