#pragma once

// What makes a control of a class that shows nothing: a placeholder window, and a factory that gives each object one.

#include <memory>

#include "platform/com/ClassFactory.h"
#include "platform/forms/Controls.h"

namespace kmr::control {

// Stands for the component on a design surface, and is hidden at run time. A parent makes it with Add.
class TActiveXComponentControl : public platform::TControl {
 public:
  static constexpr int kSize = 26;  // fixed, in both directions

  TActiveXComponentControl() : TControl(kSize) {
    Width = kSize;
    Visible = false;
  }

  int BitmapId = 1;  // the picture that whoever shows the form stretches over it

  bool RunTime() const { return !Designing(); }
  void SetRunTime(bool run_time) {
    Visible = !run_time;
    SetDesigning(!run_time);
  }
};

template <class Component>
class TActiveXComponentFactory : public platform::com::ClassFactory {
 public:
  TActiveXComponentFactory(platform::com::TypeLibrary library, platform::com::ControlTraits traits)
      : ClassFactory(std::move(library), Create, AsComponent(traits)) {}

 private:
  struct Instance {
    Component component;
    TActiveXComponentControl window;
  };

  static std::shared_ptr<void> Create() {
    const auto instance = std::make_shared<Instance>();
    return {instance, &instance->component};
  }

  static platform::com::ControlTraits AsComponent(platform::com::ControlTraits traits) {
    constexpr int kInvisibleAtRunTime = 0x400;
    constexpr int kActsLikeLabel = 0x2000;
    constexpr int kSimpleFrame = 0x10000;
    traits.misc_status |= kInvisibleAtRunTime | kActsLikeLabel | kSimpleFrame;
    return traits;
  }
};

}  // namespace kmr::control
