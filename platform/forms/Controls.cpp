#include "platform/forms/Controls.h"

#include "platform/runtime/Text.h"

namespace kmr::platform {

void TControl::SetDesigning(bool designing) {
  designing_ = designing;
  for (const auto& control : controls_) control->SetDesigning(designing);
}

TControl* TControl::FindControl(std::string_view name) const {
  for (const auto& control : controls_) {
    if (SameText(control->Name, name)) return control.get();
    if (TControl* below = control->FindControl(name)) return below;
  }
  return nullptr;
}

}  // namespace kmr::platform
