// The system's error texts as the Windows messages quote them: the words alone, without the
// full stop and line break FormatMessageW ends them with, and a fallback for unknown codes.
#include "platform/SystemErrorText.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string_view>

namespace pv {
namespace {

TEST(SystemErrorText, IsTheSystemsTextWithoutItsEnding) {
  for (const DWORD code : {DWORD{ERROR_ACCESS_DENIED}, DWORD{ERROR_FILE_NOT_FOUND},
                           DWORD{ERROR_DIRECTORY}}) {
    const std::string text = SystemErrorText(code);
    SCOPED_TRACE(text);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(std::string_view(".\r\n ").find(text.back()), std::string_view::npos);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_NE(text.rfind("system error", 0), 0u) << "the system has words for " << code;
  }
}

TEST(SystemErrorText, ACodeWithoutTextIsNamedByItsNumber) {
  // The customer bit: no system message table holds such a code.
  EXPECT_EQ(SystemErrorText(0x2000ABCD), "system error 536914893");
}

}  // namespace
}  // namespace pv
