// What platform/net asks of libcurl. Only this library links it.

#include <curl/curl.h>
#include <sys/socket.h>

#include <array>
#include <deque>
#include <memory>
#include <new>

#include "platform/crypto/Certificate.h"
#include "platform/net/Transfer.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"

namespace kmr::platform {
namespace {

// 256 << 20 is 268,435,456 bytes. The wording for CURLE_WRITE_ERROR states this limit to the user,
// so the two must change together.
constexpr std::size_t kReplyLimit = std::size_t{256} << 20;
constexpr std::size_t kLongestReplyLine = 512;
constexpr std::size_t kReplyLinesKept = 16;

using List = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// libcurl's reasons in our words, by its code. Its own text, which names details such as the time waited, goes to the
// library's log.
struct Wording {
  CURLcode code;
  std::string_view words;
};

constexpr Wording kWordings[] = {
    {CURLE_UNSUPPORTED_PROTOCOL, "o endereço não é de um protocolo aceito"},
    {CURLE_URL_MALFORMAT, "o endereço não é válido"},
    {CURLE_COULDNT_RESOLVE_PROXY, "o nome do proxy não foi encontrado"},
    {CURLE_COULDNT_RESOLVE_HOST, "o nome do servidor não foi encontrado"},
    {CURLE_COULDNT_CONNECT, "o servidor não aceitou a conexão; confira se ele está no ar, no endereço e na porta"},
    {CURLE_REMOTE_ACCESS_DENIED, "o servidor recusou o acesso"},
    {CURLE_WRITE_ERROR, "a resposta passa do limite de 256 MB"},
    {CURLE_OUT_OF_MEMORY, "não há memória suficiente"},
    {CURLE_OPERATION_TIMEDOUT, "o servidor não respondeu a tempo"},
    {CURLE_SSL_CONNECT_ERROR, "a conexão segura (TLS) falhou"},
    {CURLE_TOO_MANY_REDIRECTS, "o servidor redireciona vezes demais"},
    {CURLE_GOT_NOTHING, "o servidor fechou a conexão sem responder"},
    {CURLE_SEND_ERROR, "a conexão caiu durante o envio"},
    {CURLE_RECV_ERROR, "a conexão caiu durante a resposta"},
    {CURLE_SSL_CERTPROBLEM, "o certificado do cliente não foi aceito"},
    {CURLE_PEER_FAILED_VERIFICATION, "o certificado do servidor não é de uma autoridade confiável ou não é o dele"},
    {CURLE_SSL_CACERT_BADFILE, "o arquivo de autoridades confiáveis não pôde ser lido"},
    {CURLE_LOGIN_DENIED, "o servidor recusou o usuário ou a senha"},
    {CURLE_USE_SSL_FAILED, "o servidor não oferece a conexão segura (TLS) exigida"},
    {CURLE_SEND_FAIL_REWIND, "a conexão caiu durante o envio"},
};

// Codes outside the table still give a usable sentence: 18 (CURLE_PARTIAL_FILE) has no entry and
// becomes "a comunicação falhou (erro 18 da biblioteca de rede)".
std::string WordsOf(CURLcode code) {
  for (const Wording& wording : kWordings)
    if (wording.code == code) return std::string(wording.words);
  return Format("a comunicação falhou (erro %d da biblioteca de rede)", static_cast<int>(code));
}

// A log that cannot be written changes no answer.
void LogCause(std::string_view failure, std::string_view cause) noexcept {
  // The function is noexcept, so an exception that got past this block would end the process.
  // Check and Perform call it just before they throw their own ENetError.
  try {
    const std::string folder = HostFolder() + "Log/";
    ForceDirectories(folder);
    AppendLogEntry(folder + "libcurl.log",
                   Concat(FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()), " ", failure, ": ", cause, "\n"));
  } catch (...) {
  }
}

// Splits a failure in two: libcurl's own text goes to the log, and the caller gets the sentence
// from WordsOf in an ENetError.
void Check(CURLcode code) {
  if (code == CURLE_OK) return;
  LogCause("Não foi possível preparar a conexão", curl_easy_strerror(code));
  throw ENetError(Fmt("Não foi possível preparar a conexão: %s", WordsOf(code)));
}

// Taking less than was offered makes libcurl fail the transfer.
std::size_t Receive(const char* data, std::size_t, std::size_t size, void* target) {
  // The unnamed parameter is the item size, which libcurl passes as 1, so `size` is already a
  // count of bytes.
  std::string& received = *static_cast<std::string*>(target);
  // A reply of exactly the limit still passes. With 268,435,000 bytes held, a piece of 1,000 would
  // make 268,436,000, so it is refused whole and nothing of it is appended.
  if (received.size() + size > kReplyLimit) return 0;
  // libcurl calls this from C code, which an exception must not cross, so lack of memory becomes a
  // short count.
  try {
    received.append(data, size);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return size;
}

// Keeps the last lines of the reply's head: for a mail server, its last replies.
std::size_t KeepLine(const char* data, std::size_t, std::size_t size, void* target) {
  std::deque<std::string>& lines = *static_cast<std::deque<std::string>*>(target);
  try {
    // Dropping the oldest line before adding one keeps the count at 16 or below: the 17th line
    // pushes out the first.
    if (lines.size() == kReplyLinesKept) lines.pop_front();
    // A line over 512 bytes is cut, not dropped. Trimming also takes off the line end that libcurl
    // passes along.
    lines.emplace_back(TrimView(std::string_view(data, size).substr(0, kLongestReplyLine)));
  } catch (const std::bad_alloc&) {
    // Unlike Receive, this gives up the kept lines and still reports the full size, so the
    // transfer goes on without them.
    lines.clear();
  }
  return size;
}

// Hands out the next part of the upload and advances the view past it. With 100,000 bytes and a
// 65,536-byte buffer the calls return 65,536, then 34,464, then 0, which libcurl takes as the end
// of the data.
std::size_t Supply(char* data, std::size_t, std::size_t size, void* source) {
  std::string_view& unsent = *static_cast<std::string_view*>(source);
  const std::size_t copied = unsent.copy(data, size);
  unsent.remove_prefix(copied);
  return copied;
}

// CURL_BLOB_COPY makes libcurl take its own copy, since `bytes` is gone when this returns.
void SetBlob(CURL* handle, CURLoption option, std::string bytes) {
  curl_blob blob{.data = bytes.data(), .len = bytes.size(), .flags = CURL_BLOB_COPY};
  Check(curl_easy_setopt(handle, option, &blob));
}

// The static runs curl_global_init once, even when several threads arrive together, and keeps its
// result, so a failed start is reported again to each later caller.
void InitializeCurl() {
  static const CURLcode outcome = curl_global_init(CURL_GLOBAL_DEFAULT);
  Check(outcome);
}

// One transfer on one libcurl handle. The constructor applies the options common to all, the
// setters add those of the request, Perform runs it and hands over the body, and Number, Text and
// ReplyLines then tell about the reply. libcurl holds raw addresses of members of State, which is
// why State lives on the heap, where they stay put.
class CurlTransfer final : public Transfer::Engine {
 public:
  CurlTransfer(const std::string& url, const TlsOptions& tls, std::chrono::milliseconds time_out);

  void SetNumber(int option, long value) override;
  void SetText(int option, const std::string& value) override;
  void SetList(int option, const std::vector<std::string>& lines) override;
  void SetBody(std::string_view bytes) override;
  void SetUpload(std::string_view bytes) override;
  std::string Perform(std::string_view failure) override;
  long Number(int fact) const override;
  std::string Text(int fact) const override;
  std::vector<std::string> ReplyLines() const override { return {state_->lines.begin(), state_->lines.end()}; }
  void Abandon() override;

 private:
  // The handle comes last so that it is closed first: closing may still use the rest.
  struct State {
    // libcurl keeps only the pointer to a list, so each one must live as long as the handle may
    // use it.
    std::vector<List> lists;
    // A view of the caller's bytes, not a copy: they must stay alive until Perform returns.
    std::string_view unsent;
    std::string received;
    std::deque<std::string> lines;
    // Starts zeroed, so that a first character other than zero shows that libcurl wrote a message.
    std::array<char, CURL_ERROR_SIZE> cause{};
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle{curl_easy_init(), curl_easy_cleanup};
  };

  std::unique_ptr<State> state_;
};

CurlTransfer::CurlTransfer(const std::string& url, const TlsOptions& tls, std::chrono::milliseconds time_out) {
  // Must come before State is made, whose handle is created by curl_easy_init.
  InitializeCurl();
  state_ = std::make_unique<State>();
  CURL* handle = state_->handle.get();
  // If curl_easy_init failed, the handle is null and libcurl answers this call with an error, so
  // Check throws here.
  Check(curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, state_->cause.data()));
  Check(curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Receive));
  Check(curl_easy_setopt(handle, CURLOPT_WRITEDATA, &state_->received));
  Check(curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, KeepLine));
  Check(curl_easy_setopt(handle, CURLOPT_HEADERDATA, &state_->lines));

  SetText(CURLOPT_URL, url);
  SetText(CURLOPT_PROXY, "");
  SetText(CURLOPT_NOPROXY, "");
  // Keeps libcurl from using signals for its time-outs, which would affect the whole process and
  // its other threads.
  SetNumber(CURLOPT_NOSIGNAL, 1);
  // libcurl reads 0 as no time limit, so zero and negative values are replaced by the default;
  // 1,500 ms is passed on as it is.
  SetNumber(CURLOPT_TIMEOUT_MS, (time_out.count() > 0 ? time_out : kDefaultTimeOut).count());

  SetNumber(CURLOPT_SSL_VERIFYPEER, tls.verify_peer ? 1 : 0);
  // 2 demands that the certificate name the host being contacted. VERIFYPEER alone checks only who
  // issued it, so both are switched together.
  SetNumber(CURLOPT_SSL_VERIFYHOST, tls.verify_peer ? 2 : 0);
  // This takes the place of the system's bundle, whose authorities libcurl still finds in the system's folder.
  if (!tls.ca_file.empty()) SetText(CURLOPT_CAINFO, ResolvePath(tls.ca_file));
  if (tls.client_certificate) {
    SetBlob(handle, CURLOPT_SSLCERT_BLOB, tls.client_certificate->ChainPem());
    SetBlob(handle, CURLOPT_SSLKEY_BLOB, tls.client_certificate->KeyPem());
  }
}

// curl_easy_setopt is variadic and reads a long for numeric options, so the type of `value` must
// not be narrowed or widened.
void CurlTransfer::SetNumber(int option, long value) {
  Check(curl_easy_setopt(state_->handle.get(), static_cast<CURLoption>(option), value));
}

// libcurl copies string options, so a temporary will do. CURLOPT_POSTFIELDS is the exception, and
// SetBody handles it.
void CurlTransfer::SetText(int option, const std::string& value) {
  Check(curl_easy_setopt(state_->handle.get(), static_cast<CURLoption>(option), value.c_str()));
}

void CurlTransfer::SetList(int option, const std::vector<std::string>& lines) {
  // The list is placed in State before it is filled, so that what was built is freed if an append
  // fails.
  List& list = state_->lists.emplace_back(nullptr, curl_slist_free_all);
  for (const std::string& line : lines) {
    curl_slist* head = curl_slist_append(list.get(), line.c_str());
    if (!head) throw std::bad_alloc();
    // Later appends return the same head. Resetting to a pointer already owned would free the
    // list, so only the first append, which creates the head, is stored.
    if (!list) list.reset(head);
  }
  Check(curl_easy_setopt(state_->handle.get(), static_cast<CURLoption>(option), list.get()));
}

// The explicit size lets a body contain zero bytes, where libcurl would otherwise measure it as a
// C string. The bytes are not copied and must outlive Perform.
void CurlTransfer::SetBody(std::string_view bytes) {
  Check(curl_easy_setopt(state_->handle.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bytes.size())));
  Check(curl_easy_setopt(state_->handle.get(), CURLOPT_POSTFIELDS, bytes.empty() ? "" : bytes.data()));
}

void CurlTransfer::SetUpload(std::string_view bytes) {
  state_->unsent = bytes;
  SetNumber(CURLOPT_UPLOAD, 1);
  Check(curl_easy_setopt(state_->handle.get(), CURLOPT_READFUNCTION, Supply));
  // Supply advances the view through this pointer, so it must be the one in State and not the
  // parameter.
  Check(curl_easy_setopt(state_->handle.get(), CURLOPT_READDATA, &state_->unsent));
}

std::string CurlTransfer::Perform(std::string_view failure) {
  const CURLcode code = curl_easy_perform(state_->handle.get());
  // The body is moved out, not copied, so it can be taken only once.
  if (code == CURLE_OK) return std::move(state_->received);
  LogCause(failure, state_->cause.front() ? state_->cause.data() : curl_easy_strerror(code));
  throw ENetError(Fmt("%s: %s", failure, WordsOf(code)));
}

// The fact must be one that libcurl reports as a long, because it writes through the pointer
// unchecked. A failed query leaves 0.
long CurlTransfer::Number(int fact) const {
  long value = 0;
  curl_easy_getinfo(state_->handle.get(), static_cast<CURLINFO>(fact), &value);
  return value;
}

std::string CurlTransfer::Text(int fact) const {
  const char* value = nullptr;
  curl_easy_getinfo(state_->handle.get(), static_cast<CURLINFO>(fact), &value);
  // The text belongs to the handle, so it is copied into the returned string; a fact that libcurl
  // does not have gives an empty one.
  return value ? value : "";
}

void CurlTransfer::Abandon() {
  curl_socket_t socket = CURL_SOCKET_BAD;
  if (curl_easy_getinfo(state_->handle.get(), CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK &&
      socket != CURL_SOCKET_BAD) {
    // Cuts both directions but leaves the descriptor open, since libcurl owns it and will close
    // it. Closing it here could let its number be reused while libcurl still holds it.
    shutdown(socket, SHUT_RDWR);
  }
}

std::unique_ptr<Transfer::Engine> Open(const std::string& url, const TlsOptions& tls,
                                       std::chrono::milliseconds time_out) {
  return std::make_unique<CurlTransfer>(url, tls, time_out);
}

std::string PieceOf(CURLU* url, CURLUPart piece) {
  char* text = nullptr;
  curl_url_get(url, piece, &text, 0);
  const std::unique_ptr<char, decltype(&curl_free)> owned(text, curl_free);
  return text ? text : "";
}

// The result, such as "ana:abc@", can go straight before a host. A user without a password still
// gets the colon: "ana:@".
std::string LoginOf(CURLU* url) {
  const std::string user = PieceOf(url, CURLUPART_USER);
  return user.empty() ? "" : Concat(user, ":", PieceOf(url, CURLUPART_PASSWORD), "@");
}

std::optional<Url> SplitUrl(std::string_view text) {
  InitializeCurl();
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parser(curl_url(), curl_url_cleanup);
  // c_str() below would end the text at a zero byte, and only the part before it would be parsed,
  // so such a text is refused.
  if (!parser || text.find('\0') != kNotFound) return std::nullopt;
  // With flags of 0 libcurl guesses no scheme, so "host/path" is refused here.
  if (curl_url_set(parser.get(), CURLUPART_URL, std::string(text).c_str(), 0) != CURLUE_OK) return std::nullopt;
  Url url{.scheme = LowerCase(PieceOf(parser.get(), CURLUPART_SCHEME)),
          .login = LoginOf(parser.get()),
          .host = PieceOf(parser.get(), CURLUPART_HOST),
          .port = PieceOf(parser.get(), CURLUPART_PORT),
          .path = PieceOf(parser.get(), CURLUPART_PATH),
          .query = PieceOf(parser.get(), CURLUPART_QUERY)};
  // libcurl's parser also accepts schemes such as ftp, which are turned away here.
  if (!IsOneOf(url.scheme, {"http", "https"})) return std::nullopt;
  return url;
}

}  // namespace
}  // namespace kmr::platform

// C linkage gives the function a plain symbol name. The table is static, so the pointer stays
// valid and the caller must not free it.
extern "C" const kmr::platform::NetBackend* kmrNetBackend() {
  static constexpr kmr::platform::NetBackend kBackend{.open = kmr::platform::Open,
                                                      .parse_url = kmr::platform::SplitUrl};
  return &kBackend;
}
