#include "infra/kmrSingleton.h"

#include <mutex>

#include "infra/kmrBoxException.h"

namespace kmr {
namespace {

std::recursive_mutex registry_lock;

// Granted by Create and used up by the constructor that it calls.
thread_local bool may_construct = false;

}  // namespace

TkmrSingleton::TkmrSingleton() {
  if (!std::exchange(may_construct, false)) throw EqbException("Construtor inválido para singletons");
}

TkmrSingleton& TkmrSingleton::Create(Slot& slot, Owner (*make)()) {
  const std::lock_guard lock(registry_lock);
  if (!slot) {
    may_construct = true;
    Owner object = make();
    object->Init();
    slot = object.release();
  }
  return *slot;
}

void TkmrSingleton::Release(Slot& slot) {
  const std::lock_guard lock(registry_lock);
  if (const Owner object{slot.exchange(nullptr)}) object->Done();
}

}  // namespace kmr
