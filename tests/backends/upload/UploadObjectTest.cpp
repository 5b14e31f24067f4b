/*
 * Checks the upload library from outside: each upload loads kmrS3Lib.so, passes UTF-16 texts and
 * judges the reason that comes back. An account with an Endpoint sends the object to a loopback
 * server, whose recorded request can then be examined, and one with a Folder writes to disk
 * instead. The expected signature is rebuilt here from the received request, with openssl
 * computing the HMACs.
 */
#include "backends/upload/UploadObject.h"

#include <gmock/gmock.h>

#include "platform/crypto/Hash.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Process.h"
#include "platform/runtime/System.h"
#include "platform/runtime/Text.h"
#include "tests/support/Folders.h"
#include "tests/support/LoopbackServer.h"

namespace kmr::upload {
namespace {

using namespace platform;
using testing::HasSubstr;

// Holds two-byte letters, a character that needs a surrogate pair in UTF-16, and a CRLF. A faulty
// conversion or a changed line ending alters the bytes.
constexpr char kContent[] = "<a>ação 𝄞\r\n</a>";

// The reason of a failure, or an empty text.
std::string Upload(std::string_view account, std::string_view key) {
  const DynamicLibrary library(test::StagePath("kmrS3Lib.so"));
  // The converted texts are temporaries that live until this full expression ends, so their
  // pointers are valid for the call but not after it.
  const char16_t* reason = library.Find<decltype(UploadObject)>("UploadObject")(
      Utf8ToUtf16(account).c_str(), u"notas", Utf8ToUtf16(key).c_str(), Utf8ToUtf16(kContent).c_str());
  // The reason is turned into a string of its own while the library is still in scope. Null means
  // success.
  return reason ? Utf16ToUtf8(reason) : "";
}

// The signature that a store would expect of the request, worked out apart from the HTTP client.
std::string ExpectedSignature(const test::ReceivedRequest& request) {
  const std::string names(Between(request.Header("Authorization"), "SignedHeaders=", ","));
  // The second line break closes an empty query string, so this fits only a target without a
  // query.
  std::string canonical = Concat(request.method, "\n", request.target, "\n\n");
  for (const std::string_view name : Split(names, ";")) canonical += Concat(name, ":", request.Header(name), "\n");
  canonical += Concat("\n", names, "\n", EncodeHex(Sha256(request.body)));

  const std::string time = request.Header("X-Amz-Date");
  // The first eight characters of the time are the date. The region must match the one in the
  // account of the test.
  const std::string scope = time.substr(0, 8) + "/sa-east-1/s3/aws4_request";
  const std::string text = Concat("AWS4-HMAC-SHA256\n", time, "\n", scope, "\n", EncodeHex(Sha256(canonical)));
  std::string key = EncodeHex("AWS4segredo");
  // Four steps derive the signing key from date, region, service and terminator, and the fifth
  // signs the text. The result of each is the key of the next, passed in hexadecimal because it is
  // binary.
  std::vector<std::string_view> steps = Split(scope, "/");
  steps.push_back(text);
  for (const std::string_view step : steps) {
    key = EncodeHex(
        RunProgram({"openssl", "dgst", "-sha256", "-binary", "-mac", "HMAC", "-macopt", Concat("hexkey:", key)},
                   {.input = std::string(step)}));
  }
  return key;
}

TEST(UploadObject, PutsTheExactBytesWithAValidSignature) {
  const test::LoopbackServer store(test::Reply{});
  ASSERT_EQ(Upload("AccountName=CHAVE\r\nAccountKey=segredo\r\nRegion=sa-east-1\r\nEndpoint=" + store.Url(), "P/1.xml"),
            "");
  const test::ReceivedRequest request = store.Requests().at(0);
  EXPECT_EQ(request.method + request.target, "PUT/notas/P/1.xml");
  EXPECT_EQ(request.body, kContent);
  EXPECT_EQ(request.Header("x-amz-content-sha256"), EncodeHex(Sha256(kContent)));
  // Asks the store to refuse the request if the object already exists.
  EXPECT_EQ(request.Header("If-None-Match"), "*");
  EXPECT_THAT(request.Header("Authorization"),
              AllOf(HasSubstr("Credential=CHAVE/"), HasSubstr("Signature=" + ExpectedSignature(request))));
}

TEST(UploadObject, ReportsAStoreThatKeptNothing) {
  for (const int status : {301, 500}) {
    const test::LoopbackServer store(test::Reply{.status = status, .headers = {{"Location", "/outro"}}});
    EXPECT_THAT(Upload("AccountName=A\r\nAccountKey=B\r\nEndpoint=" + store.Url(), "1.xml"),
                HasSubstr(std::to_string(status)));
  }
}

TEST(UploadObject, NeverReplacesAnObject) {
  const test::HostFolder host;
  EXPECT_EQ(Upload("Folder=" + host.Path("guarda"), "P/1.xml"), "");
  EXPECT_EQ(Upload("Folder=" + host.Path("guarda"), "P/1.xml"), Utf16ToUtf8(kObjectExists));
  // A conflict and a failed precondition must both give the same reason as an existing file in a
  // folder.
  for (const int status : {409, 412}) {
    const test::LoopbackServer store(test::Reply{.status = status});
    EXPECT_EQ(Upload("AccountName=A\r\nAccountKey=B\r\nEndpoint=" + store.Url(), "1.xml"), Utf16ToUtf8(kObjectExists));
  }
}

TEST(UploadObject, WritesOnlyUnderItsFolderWithoutAnEndpoint) {
  const test::HostFolder host;
  const std::string account = "Folder=" + host.Path("guarda");
  EXPECT_EQ(Upload(account, "P/-1.xml"), "");
  EXPECT_EQ(host.Read("guarda/notas/P/-1.xml"), kContent);
  // Parent folders with either slash, an empty key and a question mark are refused, while the
  // leading hyphen above is allowed.
  for (const char* key : {"../../x", "a\\..\\x", "", "a?b"}) EXPECT_THAT(Upload(account, key), HasSubstr("inválido"));
}

}  // namespace
}  // namespace kmr::upload
