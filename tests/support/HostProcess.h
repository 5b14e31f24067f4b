#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "host/Host.h"
#include "platform/runtime/Exception.h"

namespace kmr::test {

KMR_EXCEPTION(EHostDied, platform::Exception);

// A long-lived host in a process of its own, with our key of the stored secrets. It takes one call at a time. A call
// throws EHostDied when the process ends before answering, and Exception when it is silent for a minute.
class HostProcess {
 public:
  // Starts the answer to a call that threw in the host.
  static constexpr std::string_view kThrown = "thrown: ";
  // The keys that the process serves itself.
  static constexpr std::string_view kDownloadRules = "download rules";
  static constexpr std::string_view kLimitFiles = "limit files";
  static constexpr std::string_view kLimitMemory = "limit memory";

  explicit HostProcess(const std::string& folder);
  ~HostProcess();
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  // The "Resultado" of a request.
  std::string Answer(std::string_view key, const host::TFields& fields) const;
  std::string Validate(std::string_view document) const;

  // Has a control download its rules into `folder`. Success answers nothing.
  std::string DownloadRules(const std::string& server, const std::string& folder) const;

  // From now on a write beyond that offset of any file fails, as on a full disk, or ends the process on the spot.
  enum class Beyond { kFails, kDies };
  void LimitFiles(std::int64_t bytes = std::numeric_limits<std::int64_t>::max(), Beyond beyond = Beyond::kFails) const;

  // From now on the process may take only so many bytes more of address space than it holds; none is no cap.
  void LimitMemory(std::optional<std::int64_t> more) const;

  // SIGKILL. Any thread may call it, also during a request.
  void Kill() const;

 private:
  std::string ReadLine() const;

  int process_id_ = 0;
  int socket_ = -1;
};

}  // namespace kmr::test
