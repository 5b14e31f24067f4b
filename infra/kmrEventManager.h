#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "infra/kmrSingleton.h"

namespace kmr {

class TkmrObserver {
 public:
  virtual ~TkmrObserver() = default;
  virtual void ExecuteEvent(std::string_view event_name, std::string_view class_name, std::string_view method,
                            std::string_view message, std::string_view file) = 0;
};

// Hands named events to the observers that it owns, in the order in which they were attached. Attaching and detaching
// take no lock and belong to set-up.
class TkmrEventManager : public TkmrSingleton {
 public:
  void Attach(std::unique_ptr<TkmrObserver> observer) { observers_.push_back(std::move(observer)); }

  // Both destroy what they detach, the latter from last to first.
  void Detach(const TkmrObserver& observer);
  void DetachAll();

  void Notify(std::string_view event_name, std::string_view class_name, std::string_view method,
              std::string_view message, std::string_view file) const;

 private:
  std::vector<std::unique_ptr<TkmrObserver>> observers_;
};

// Throws EqbEventManagerNotInicializateException before start-up and after shut-down.
TkmrEventManager& EventManager();

}  // namespace kmr
