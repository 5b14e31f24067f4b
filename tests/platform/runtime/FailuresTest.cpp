#include <gmock/gmock.h>

#include <new>

#include "platform/com/Errors.h"
#include "platform/com/Value.h"
#include "platform/runtime/Console.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/System.h"
#include "tests/support/Folders.h"
#include "tests/support/Judges.h"
#include "tests/support/Thrown.h"

namespace kmr::platform {
namespace {

// A lack of memory reaches the user in our words at each door, and not as the library's "std::bad_alloc".
TEST(Failures, ALackOfMemoryIsNamedInOurWordsAtEveryDoor) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunMain("programa", []() -> int { throw std::bad_alloc(); }), kFailureExitCode);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "programa: Não há memória suficiente.\n");

  EXPECT_EQ(com::SafeCall([] { throw std::bad_alloc(); }), E_UNEXPECTED);
  BSTR description = TakeErrorDescription();
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(Utf16ToUtf8({description, SysStringLen(description)}), "Não há memória suficiente.");
  SysFreeString(description);
}

// The loader's reason comes in our words, and what it said, naming the file, goes to its log.
TEST(Failures, ALibraryThatCannotLoadIsNamedInOurWords) {
  const test::HostFolder host;
  const std::pair<std::string, std::string_view> cases[] = {
      {host.Path("ausente.so"), "falta um arquivo de que ela precisa"},
      {host.Write("texto.so", "não é uma biblioteca"), "não é uma biblioteca"},
  };
  for (const auto& [library, reason] : cases) {
    const std::string failure = test::Thrown<EInOutError>([&] { const DynamicLibrary loaded(library); });
    EXPECT_THAT(failure, testing::HasSubstr(reason));
    EXPECT_TRUE(test::InOurWords(failure));
  }
  EXPECT_THAT(host.Read("Log/bibliotecas.log"), testing::HasSubstr("texto.so"));
}

}  // namespace
}  // namespace kmr::platform
