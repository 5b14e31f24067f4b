/*
 * Times baseline and subject in alternation, each run as the difference of two clock readings, and
 * divides the smallest subject time by the smallest baseline time.
 */
#include "tests/support/TimeRatio.h"

#include <algorithm>
#include <ctime>
#include <limits>

namespace kmr::test {
namespace {

// The clock sums the processor time of all threads in the process, and time spent asleep adds
// nothing.
double ProcessorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double Seconds(const std::function<void()>& work) {
  const double start = ProcessorSeconds();
  work();
  return ProcessorSeconds() - start;
}

}  // namespace

double TimeRatio(const std::function<void()>& subject, const std::function<void()>& baseline, int runs) {
  // Infinity yields to the first measured run; with runs at 0, infinity over infinity gives NaN.
  double quickest_subject = std::numeric_limits<double>::infinity();
  double quickest_baseline = quickest_subject;
  for (int run = 0; run < runs; ++run) {
    quickest_baseline = std::min(quickest_baseline, Seconds(baseline));
    quickest_subject = std::min(quickest_subject, Seconds(subject));
  }
  return quickest_subject / quickest_baseline;
}

}  // namespace kmr::test
