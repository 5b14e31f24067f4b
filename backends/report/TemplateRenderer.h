#pragma once

#include "backends/report/Renderer.h"

namespace kmr::report {

// The default renderer: lays the report data out after an .rtm template. It holds no state.
class TemplateRenderer final : public Renderer {
 public:
  // Hands a PDF to `lp`.
  void Print(const PrintSettings& settings) override;

  // Opens a PDF in the desktop's viewer.
  void Preview(const PrintSettings& settings) override;

  // A failure leaves the target as it was.
  void Export(const PrintSettings& settings) override;

  void Edit(const PrintSettings& settings) override;
};

}  // namespace kmr::report
