#include "platform/sql/firebird/Status.h"

#include <ibase.h>

#include "platform/runtime/Encoding.h"
#include "platform/runtime/Text.h"
#include "platform/sql/Database.h"

namespace kmr::platform {

static_assert(sizeof(FirebirdStatus) == sizeof(ISC_STATUS_ARRAY));

void FirebirdStatus::Check(std::string_view context) const {
  if (codes_[1] == 0) return;
  std::vector<std::string> lines;
  char line[1024];
  for (const ISC_STATUS* next = codes_; fb_interpret(line, sizeof line, &next) > 0;) lines.push_back(DecodeText(line));
  throw ESqlError(Concat(context, ": ", Join(lines, "; ")));
}

}  // namespace kmr::platform
