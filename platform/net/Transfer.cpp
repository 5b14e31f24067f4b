#include "platform/net/Transfer.h"

#include <curl/curl.h>

#include <array>
#include <new>

#include "platform/crypto/Certificate.h"
#include "platform/runtime/Paths.h"

namespace kmr::platform {

namespace {

constexpr std::size_t kReplyLimit = std::size_t{256} << 20;

using List = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

void Check(CURLcode code) {
  if (code != CURLE_OK) throw ENetError(Fmt("Não foi possível preparar a conexão: %s", curl_easy_strerror(code)));
}

// Taking less than was offered makes libcurl fail the transfer.
std::size_t Receive(const char* data, std::size_t, std::size_t size, void* target) {
  std::string& received = *static_cast<std::string*>(target);
  if (received.size() + size > kReplyLimit) return 0;
  try {
    received.append(data, size);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return size;
}

std::size_t Supply(char* data, std::size_t, std::size_t size, void* source) {
  std::string_view& unsent = *static_cast<std::string_view*>(source);
  const std::size_t copied = unsent.copy(data, size);
  unsent.remove_prefix(copied);
  return copied;
}

void SetBlob(CURL* handle, CURLoption option, std::string bytes) {
  curl_blob blob{.data = bytes.data(), .len = bytes.size(), .flags = CURL_BLOB_COPY};
  Check(curl_easy_setopt(handle, option, &blob));
}

}  // namespace

void InitializeCurl() {
  static const CURLcode outcome = curl_global_init(CURL_GLOBAL_DEFAULT);
  Check(outcome);
}

// The handle comes last so that it is closed first: closing may still use the rest.
struct Transfer::State {
  std::vector<List> lists;
  std::string_view unsent;
  std::string received;
  std::array<char, CURL_ERROR_SIZE> cause{};
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle{curl_easy_init(), curl_easy_cleanup};
};

Transfer::Transfer(const std::string& url, const TlsOptions& tls, std::chrono::milliseconds time_out) {
  InitializeCurl();
  state_ = std::make_unique<State>();
  CURL* handle = state_->handle.get();
  Check(curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, state_->cause.data()));
  Check(curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Receive));
  Check(curl_easy_setopt(handle, CURLOPT_WRITEDATA, &state_->received));

  SetText(CURLOPT_URL, url);
  SetText(CURLOPT_PROXY, "");
  SetText(CURLOPT_NOPROXY, "");
  SetNumber(CURLOPT_NOSIGNAL, 1);
  SetNumber(CURLOPT_TIMEOUT_MS, (time_out.count() > 0 ? time_out : kDefaultTimeOut).count());

  SetNumber(CURLOPT_SSL_VERIFYPEER, tls.verify_peer ? 1 : 0);
  SetNumber(CURLOPT_SSL_VERIFYHOST, tls.verify_peer ? 2 : 0);
  // This takes the place of the system's bundle, whose authorities libcurl still finds in the system's folder.
  if (!tls.ca_file.empty()) SetText(CURLOPT_CAINFO, ResolvePath(tls.ca_file));
  if (tls.client_certificate) {
    SetBlob(handle, CURLOPT_SSLCERT_BLOB, tls.client_certificate->ChainPem());
    SetBlob(handle, CURLOPT_SSLKEY_BLOB, tls.client_certificate->KeyPem());
  }
}

Transfer::~Transfer() = default;

void Transfer::SetNumber(int option, long value) {
  Check(curl_easy_setopt(state_->handle.get(), static_cast<CURLoption>(option), value));
}

void Transfer::SetText(int option, const std::string& value) {
  Check(curl_easy_setopt(state_->handle.get(), static_cast<CURLoption>(option), value.c_str()));
}

void Transfer::SetList(int option, const std::vector<std::string>& lines) {
  List& list = state_->lists.emplace_back(nullptr, curl_slist_free_all);
  for (const std::string& line : lines) {
    curl_slist* head = curl_slist_append(list.get(), line.c_str());
    if (!head) throw std::bad_alloc();
    if (!list) list.reset(head);
  }
  Check(curl_easy_setopt(state_->handle.get(), static_cast<CURLoption>(option), list.get()));
}

void Transfer::SetBody(std::string_view bytes) {
  Check(curl_easy_setopt(state_->handle.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bytes.size())));
  Check(curl_easy_setopt(state_->handle.get(), CURLOPT_POSTFIELDS, bytes.empty() ? "" : bytes.data()));
}

void Transfer::SetUpload(std::string_view bytes) {
  state_->unsent = bytes;
  SetNumber(CURLOPT_UPLOAD, 1);
  Check(curl_easy_setopt(state_->handle.get(), CURLOPT_READFUNCTION, Supply));
  Check(curl_easy_setopt(state_->handle.get(), CURLOPT_READDATA, &state_->unsent));
}

std::string Transfer::Perform(std::string_view failure) {
  const CURLcode code = curl_easy_perform(state_->handle.get());
  if (code == CURLE_OK) return std::move(state_->received);
  throw ENetError(Fmt("%s: %s", failure, state_->cause.front() ? state_->cause.data() : curl_easy_strerror(code)));
}

long Transfer::Number(int fact) const {
  long value = 0;
  curl_easy_getinfo(state_->handle.get(), static_cast<CURLINFO>(fact), &value);
  return value;
}

std::string Transfer::Text(int fact) const {
  const char* value = nullptr;
  curl_easy_getinfo(state_->handle.get(), static_cast<CURLINFO>(fact), &value);
  return value ? value : "";
}

}  // namespace kmr::platform
