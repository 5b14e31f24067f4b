#pragma once

#include "backends/engine/script/Fault.h"

namespace kmr::engine {

// Counts one level of recursion for as long as it lives, so that no script can overflow the machine's stack.
class Nesting {
 public:
  static constexpr int kParsing = 250;
  static constexpr int kRunning = 1000;

  Nesting(int& depth, int limit) : depth_(depth) {
    if (depth_ >= limit) throw Fault("limite de profundidade excedido");
    ++depth_;
  }
  ~Nesting() { --depth_; }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

 private:
  int& depth_;
};

}  // namespace kmr::engine
