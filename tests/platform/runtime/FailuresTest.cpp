#include <gmock/gmock.h>

#include <new>

#include "platform/com/Errors.h"
#include "platform/com/Value.h"
#include "platform/runtime/Console.h"
#include "platform/runtime/Encoding.h"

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

}  // namespace
}  // namespace kmr::platform
