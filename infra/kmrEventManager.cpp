#include "infra/kmrEventManager.h"

#include "infra/kmrBoxException.h"

namespace kmr {

void TkmrEventManager::Detach(const TkmrObserver& observer) {
  std::erase_if(observers_, [&](const auto& attached) { return attached.get() == &observer; });
}

void TkmrEventManager::DetachAll() {
  while (!observers_.empty()) observers_.pop_back();
}

void TkmrEventManager::Notify(std::string_view event_name, std::string_view class_name, std::string_view method,
                              std::string_view message, std::string_view file) const {
  for (const auto& observer : observers_) observer->ExecuteEvent(event_name, class_name, method, message, file);
}

TkmrEventManager& EventManager() {
  auto* manager = TkmrSingleton::Existing<TkmrEventManager>();
  if (!manager) throw EqbEventManagerNotInicializateException("EventManager ainda não foi inicializado.");
  return *manager;
}

}  // namespace kmr
