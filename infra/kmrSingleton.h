#pragma once

#include <atomic>
#include <memory>

#include "infra/kmrObject.h"

namespace kmr {

// The base of classes with one object per process. Any thread may ask for the object; Destroy must not run while
// another thread uses it.
class TkmrSingleton : public TObject {
 public:
  // Throws EqbException unless Instance is the caller.
  TkmrSingleton();

  // The object of class T, made and initialised on first use. When Init throws, nothing is kept.
  template <class T>
  static T& Instance() {
    if (T* existing = Existing<T>()) return *existing;
    return static_cast<T&>(Create(slot_<T>, []() -> Owner { return std::make_unique<T>(); }));
  }

  // The same object, or null while there is none.
  template <class T>
  static T* Existing() {
    return static_cast<T*>(slot_<T>.load());
  }

  // Ends the object, if there is one. A later Instance makes a fresh one.
  template <class T>
  static void Destroy() {
    Release(slot_<T>);
  }

 protected:
  // Init may ask for other singletons.
  virtual void Init() {}
  virtual void Done() {}

 private:
  using Owner = std::unique_ptr<TkmrSingleton>;
  using Slot = std::atomic<TkmrSingleton*>;

  static TkmrSingleton& Create(Slot& slot, Owner (*make)());
  static void Release(Slot& slot);

  template <class T>
  static inline Slot slot_;
};

}  // namespace kmr
