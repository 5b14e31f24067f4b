/*
 * Stores one object under a bucket and key, either in an S3-style store over HTTP or in a folder,
 * and does not replace one that is already there. UploadObject converts the UTF-16 arguments and
 * calls Upload, which checks the path and picks the destination from the account settings. Both
 * destinations report an existing object with the same exception, so the caller gets one answer
 * for either. No standard exception from the upload leaves UploadObject: it becomes the returned
 * text.
 */
#include "backends/upload/UploadObject.h"

#include "platform/net/Http.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Text.h"

namespace kmr::upload {
namespace {

using namespace platform;

// What passes needs no encoding in an address and cannot leave a folder.
void CheckObjectPath(std::string_view path) {
  // A segment cannot be empty or begin with a dot, so "a//b" and "a/../b" are refused while
  // "a/b.xml" passes. The bucket is the first part of the path and follows the same rule.
  static const Regex kSegment(R"(^[A-Za-z0-9_-][A-Za-z0-9._-]*\z)");
  for (const std::string_view segment : Split(path, "/")) {
    if (!kSegment.IsMatch(segment))
      throw Exception(Fmt("Nome de objeto inválido: \"%s\".", Excerpt(path, kLongestQuotedPath)));
  }
}

// Marks an outcome and not a failure with a text of its own, so it is thrown with an empty
// message.
KMR_EXCEPTION(EObjectExists, Exception);

void PutInStore(const StringList& account, std::string_view path, std::string content) {
  const std::string region = account.Value("Region");
  // A store that already holds the key answers 412, or 409 while another request is writing it.
  constexpr int kPreconditionFailed = 412, kConflict = 409;
  HttpResponse response;
  try {
    // The If-None-Match header makes the store itself check that the key is new, in the same step
    // as the write. A separate query beforehand would leave a gap for another upload.
    response = SendHttp({
        .method = "PUT",
        .url = JoinPath(account.Value("Endpoint"), path),
        .content_type = "application/xml",
        .body = std::move(content),
        .headers = {"If-None-Match: *"},
        .aws_signing = AwsSigning{.access_key = account.Value("AccountName"),
                                  .secret_key = account.Value("AccountKey"),
                                  .region = region.empty() ? "us-east-1" : region},
        .follow_redirects = false,
    });
  } catch (const EHttpStatusError& error) {
    if (error.Status == kPreconditionFailed || error.Status == kConflict) throw EObjectExists("");
    throw;
  }
  // A store redirects a request that was sent to the wrong region, and keeps nothing.
  if (response.status >= 300) throw Exception(Fmt("O armazenamento respondeu com o status %d.", response.status));
}

void PutInFolder(std::string_view folder, std::string_view path, std::string_view content) {
  if (folder.empty()) throw Exception("Nem o endereço nem a pasta do armazenamento foram informados.");
  const std::string file = JoinPath(folder, path);
  // A key may contain slashes: bucket "a" and key "b/c.xml" need the folders a and b before the
  // file can be created.
  ForceDirectories(ExtractFilePath(file));
  if (!WriteNewFile(file, content, {.durable = true})) throw EObjectExists("");
}

void Upload(const StringList& account, std::string_view path, std::string content) {
  CheckObjectPath(path);
  // The endpoint takes precedence when the account names a folder too.
  if (account.Value("Endpoint").empty()) {
    PutInFolder(account.Value("Folder"), path, content);
  } else {
    PutInStore(account, path, std::move(content));
  }
}

}  // namespace
}  // namespace kmr::upload

// Returns null on success, kObjectExists when the key is taken, and otherwise the reason as text.
const char16_t* UploadObject(const char16_t* account, const char16_t* bucket, const char16_t* key,
                             const char16_t* content) {
  using namespace kmr::platform;
  try {
    const std::string path = Concat(Utf16ToUtf8(bucket), "/", Utf16ToUtf8(key));
    kmr::upload::Upload(StringList(Utf16ToUtf8(account)), path, Utf16ToUtf8(content));
    return nullptr;
  } catch (const kmr::upload::EObjectExists&) {
    return kObjectExists;
  } catch (const std::exception& error) {
    // The text belongs to the calling thread and lasts until its next failed upload, so the caller
    // must copy it if it is needed longer, and must not free it.
    thread_local std::u16string reason;
    reason = Utf8ToUtf16(error.what());
    return reason.c_str();
  }
}
