#pragma once

// Private to this folder: one exchange through libcurl.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/Connection.h"

namespace kmr::platform {

// Prepares libcurl, once.
void InitializeCurl();

// Options and facts are libcurl's CURLOPT and CURLINFO numbers. Setting one that it refuses throws ENetError.
class Transfer {
 public:
  // Uses no proxy until one is set.
  Transfer(const std::string& url, const TlsOptions& tls, std::chrono::milliseconds time_out);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  void SetNumber(int option, long value);
  void SetText(int option, const std::string& value);
  void SetList(int option, const std::vector<std::string>& lines);

  // What to send, as the body of an HTTP request or as a mail. The bytes must outlive the transfer.
  void SetBody(std::string_view bytes);
  void SetUpload(std::string_view bytes);

  // Runs the exchange and gives what was received. Throws ENetError with `failure` and the cause.
  std::string Perform(std::string_view failure);

  long Number(int fact) const;
  std::string Text(int fact) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kmr::platform
