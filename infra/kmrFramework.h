#pragma once

#include <mutex>
#include <span>

#include "infra/kmrSingleton.h"

namespace kmr {

// One line of a start-up list.
struct TStartUpStep {
  void (*start)();
  void (*stop)() = nullptr;
};

// The step that makes a singleton and ends it.
template <class T>
constexpr TStartUpStep SingletonStep() {
  return {[] { TkmrSingleton::Instance<T>(); }, TkmrSingleton::Destroy<T>};
}

// Runs a list of steps for its first user, and undoes them in reverse order after its last. Any thread may call it.
class TLifecycle {
 public:
  constexpr explicit TLifecycle(std::span<const TStartUpStep> steps) : steps_(steps) {}

  // When a step throws, those before it are undone.
  void Acquire();
  void Release();

 private:
  void Stop();

  std::span<const TStartUpStep> steps_;
  std::mutex lock_;
  std::size_t started_ = 0;
  int users_ = 0;
};

// Keeps the framework started while it lives: the string cache, the default factory with its names, the event manager
// and the log pool. Several may live at once.
class TkmrFramework {
 public:
  TkmrFramework();
  ~TkmrFramework();
  TkmrFramework(const TkmrFramework&) = delete;
  TkmrFramework& operator=(const TkmrFramework&) = delete;
};

}  // namespace kmr
