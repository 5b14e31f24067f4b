// Between the scripts' date-times and the platform's.
#pragma once

#include <optional>

#include "backends/engine/script/Value.h"
#include "platform/runtime/DateTime.h"

namespace kmr::engine {

Moment ToMoment(platform::TDateTime value);
platform::TDateTime ToDateTime(Moment moment);

// yyyy-mm-dd or dd/mm/yyyy, with or without a time. A zone is ignored: a note's date is the one written in it.
std::optional<Moment> ParseMoment(Text text);

}  // namespace kmr::engine
