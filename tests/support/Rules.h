#pragma once

// Stored rules for tests that only need one to exist and to fire.

#include <string>
#include <string_view>

#include "host/Host.h"

namespace kmr::test {

inline constexpr std::string_view kAddRule = "kmrAdicionarRegraBD";

// The fields of a rule that rejects the notes of Notes.h that have so many items, with its name as the message.
host::TFields RuleAgainstItems(std::string_view name, int items);

// The handle that a save answered; empty for any other answer.
std::string SavedHandle(std::string_view answer);

}  // namespace kmr::test
