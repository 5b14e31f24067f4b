#include "backends/cairo/Cairo.h"
#include "backends/report/Backend.h"

extern "C" const kmr::report::PrintBackend* kmrPrintBackend() {
  static constexpr kmr::report::PrintBackend kBackend{
      .typesetter = kmr::report::NewTypesetter, .write_pdf = kmr::report::DrawPdf, .load_logo = kmr::report::ReadLogo};
  return &kBackend;
}
