#pragma once

#include "infra/kmrFramework.h"

namespace kmr::service {

// Keeps the validation service started while it lives: the framework, the plug-in's factory with its names, its
// settings, and the plug-in manager, which knows the plug-in's class and holds no plug-in yet. Several may live at
// once.
class TkmrService {
 public:
  TkmrService();
  ~TkmrService();

 private:
  TkmrFramework framework_;
};

}  // namespace kmr::service
