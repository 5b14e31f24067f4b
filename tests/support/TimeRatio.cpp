#include "tests/support/TimeRatio.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace kmr::test {
namespace {

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

double TimeRatio(const std::function<void()>& subject, const std::function<void()>& baseline, int runs) {
  double quickest_subject = std::numeric_limits<double>::infinity();
  double quickest_baseline = quickest_subject;
  for (int run = 0; run < runs; ++run) {
    quickest_baseline = std::min(quickest_baseline, Seconds(baseline));
    quickest_subject = std::min(quickest_subject, Seconds(subject));
  }
  return quickest_subject / quickest_baseline;
}

}  // namespace kmr::test
