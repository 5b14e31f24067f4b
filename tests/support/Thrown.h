#pragma once

#include <exception>
#include <string>

namespace kmr::test {

// The message of the E that `action` throws, or a text that says that it threw nothing. Other exceptions pass on.
template <class E = std::exception, class Action>
std::string Thrown(const Action& action) {
  try {
    action();
  } catch (const E& error) {
    return error.what();
  }
  return "(nothing was thrown)";
}

}  // namespace kmr::test
