#pragma once

#include "platform/runtime/DateTime.h"

namespace kmr::test {

// Stops the process's clock at a local time, by default in Brasília's zone, while it lives.
class FixedClock {
 public:
  explicit FixedClock(const platform::DateTimeFields& local, int offset_minutes = -180) {
    const platform::ClockReading reading{platform::EncodeDateTime(local), offset_minutes};
    platform::SetClock([reading] { return reading; });
  }
  ~FixedClock() { platform::SetClock({}); }
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;
};

}  // namespace kmr::test
