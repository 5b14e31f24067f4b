#pragma once

// Private to this folder: one exchange through libcurl.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/Connection.h"
#include "platform/net/Url.h"

namespace kmr::platform {

// Options and facts are libcurl's CURLOPT and CURLINFO numbers. Setting one that it refuses throws ENetError.
class Transfer {
 public:
  // Uses no proxy until one is set.
  Transfer(const std::string& url, const TlsOptions& tls, std::chrono::milliseconds time_out);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  void SetNumber(int option, long value) { engine_->SetNumber(option, value); }
  void SetText(int option, const std::string& value) { engine_->SetText(option, value); }
  void SetList(int option, const std::vector<std::string>& lines) { engine_->SetList(option, lines); }

  // What to send, as the body of an HTTP request or as a mail. The bytes must outlive the transfer.
  void SetBody(std::string_view bytes) { engine_->SetBody(bytes); }
  void SetUpload(std::string_view bytes) { engine_->SetUpload(bytes); }

  // Runs the exchange and gives what was received. Throws ENetError with `failure` and the cause.
  std::string Perform(std::string_view failure) { return engine_->Perform(failure); }

  long Number(int fact) const { return engine_->Number(fact); }
  std::string Text(int fact) const { return engine_->Text(fact); }
  // The last 16 lines of the head of the reply, without their line breaks and at most 512 bytes each: for a mail
  // server, its last replies, with their codes and words.
  std::vector<std::string> ReplyLines() const { return engine_->ReplyLines(); }

  // Cuts the connection that an exchange left open, so that closing it sends no goodbye and awaits no answer.
  void Abandon() { engine_->Abandon(); }

  // The same operations, as libcurl runs them.
  class Engine {
   public:
    virtual ~Engine();
    virtual void SetNumber(int option, long value) = 0;
    virtual void SetText(int option, const std::string& value) = 0;
    virtual void SetList(int option, const std::vector<std::string>& lines) = 0;
    virtual void SetBody(std::string_view bytes) = 0;
    virtual void SetUpload(std::string_view bytes) = 0;
    virtual std::string Perform(std::string_view failure) = 0;
    virtual long Number(int fact) const = 0;
    virtual std::string Text(int fact) const = 0;
    virtual std::vector<std::string> ReplyLines() const = 0;
    virtual void Abandon() = 0;
  };

 private:
  std::unique_ptr<Engine> engine_;
};

// libcurl and the many libraries that it needs are loaded only by a program that uses the network: what calls them is
// the library kNetBackendFile, whose function kNetBackendEntry gives this.
struct NetBackend {
  std::unique_ptr<Transfer::Engine> (*open)(const std::string& url, const TlsOptions& tls,
                                            std::chrono::milliseconds time_out);
  std::optional<Url> (*parse_url)(std::string_view text);  // as TryParseUrl
};

inline constexpr char kNetBackendFile[] = "kmrNetLib.so";
inline constexpr char kNetBackendEntry[] = "kmrNetBackend";

// Loads it on first use. Throws EInOutError.
const NetBackend& LoadNetBackend();

}  // namespace kmr::platform
