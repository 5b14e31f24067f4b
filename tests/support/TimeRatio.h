#pragma once

// Compares the times of two pieces of work, for the few tests that must tell work that is linear in its input from
// work that is not. Each is timed by the processor time of this process, to which the other processes of a busy
// machine add nothing; the two take turns, and each keeps its quickest run. Programs started by the work do not count.

#include <functional>

namespace kmr::test {

// The quickest time of `subject` over the quickest time of `baseline`, of `runs` runs each.
double TimeRatio(const std::function<void()>& subject, const std::function<void()>& baseline, int runs = 3);

}  // namespace kmr::test
