#include "platform/sql/firebird/Status.h"

#include <ibase.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "platform/runtime/Encoding.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Text.h"
#include "platform/sql/Database.h"

namespace kmr::platform {

static_assert(sizeof(FirebirdStatus) == sizeof(ISC_STATUS_ARRAY));

namespace {

// The first codes of the failures that say nothing of the request, only that no server answered it, or none that was
// ready for it: a server that has only begun to listen rejects connections.
constexpr ISC_STATUS kUnreachable[] = {isc_network_error,      isc_net_connect_err, isc_net_read_err, isc_net_write_err,
                                       isc_lost_db_connection, isc_conn_lost,       isc_shutdown,     isc_att_shutdown,
                                       isc_unavailable,        isc_connect_reject};

// Those of a change that another one, made at the same time, stood in the way of; it may work when made again.
constexpr ISC_STATUS kConflicts[] = {isc_unique_key_violation, isc_no_dup, isc_deadlock, isc_lock_conflict,
                                     isc_update_conflict};

constexpr ISC_STATUS kServerShortages[] = {isc_bug_check, isc_sys_request, isc_connect_reject, isc_login_error,
                                           isc_net_read_err};

// Whether the client ran out of memory, or of threads, which the system gives as the same lack.
bool IsLackOfMemory(const ISC_STATUS* codes) {
  for (const ISC_STATUS* next = codes; *next != isc_arg_end; next += *next == isc_arg_cstring ? 3 : 2) {
    if (next[0] == isc_arg_gds && next[1] == isc_virmemexh) return true;
    if (next[0] == isc_arg_unix && (next[1] == ENOMEM || next[1] == EAGAIN)) return true;
  }
  return false;
}

}  // namespace

bool FirebirdStatus::MayBeTheServersLackOfMemory() const {
  return std::ranges::find(kServerShortages, codes_[1]) != std::end(kServerShortages);
}

void FirebirdStatus::Check(std::string_view context) const {
  if (codes_[1] == 0) return;
  // Kept as such, so that no caller takes it for a refusal and calls the client again to find out.
  if (IsLackOfMemory(codes_)) throw std::bad_alloc();
  std::vector<std::string> lines;
  char line[1024];
  for (const ISC_STATUS* next = codes_; fb_interpret(line, sizeof line, &next) > 0;) lines.push_back(DecodeText(line));
  std::string message = Concat(context, ": ", Join(lines, "; "));
  if (std::ranges::find(kUnreachable, codes_[1]) != std::end(kUnreachable)) throw ESqlUnreachable(message);
  if (std::ranges::find(kConflicts, codes_[1]) != std::end(kConflicts)) throw ESqlConflict(message);
  throw ESqlRefused(message);
}

}  // namespace kmr::platform
