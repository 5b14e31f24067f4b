#pragma once

#include <utility>

namespace kmr::platform {

// Runs an action, which must not throw, however the scope is left: `Finally restore([&] { busy = false; });`.
template <class Action>
class Finally {
 public:
  explicit Finally(Action action) : action_(std::move(action)) {}
  ~Finally() { action_(); }
  Finally(const Finally&) = delete;
  Finally& operator=(const Finally&) = delete;

 private:
  Action action_;
};

}  // namespace kmr::platform
