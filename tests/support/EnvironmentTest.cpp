// The test environment itself: each code-page run must really get the ANSI
// code page it asks for, or every text test under it proves nothing.
#include <windows.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

TEST(TestEnvironment, AnsiCodePageMatchesTheRun)
{
    const char* wanted = std::getenv("KW_CODEPAGE");
    ASSERT_NE(wanted, nullptr);
    EXPECT_EQ(GetACP(), static_cast<UINT>(std::atoi(wanted)));
}

TEST(TestEnvironment, GbkLeadBytesOnlyUnderChinese)
{
    // 0xD6 leads a double-byte character in GBK and is a plain letter in 1252.
    const bool chinese = GetACP() == 936;
    EXPECT_EQ(IsDBCSLeadByte(0xD6) != 0, chinese);
}

TEST(TestEnvironment, FoldersNamedByTheBuildExist)
{
    for (const char* var : {"KW_ARTIFACTS", "KW_SOURCE_DIR"}) {
        const char* path = std::getenv(var);
        ASSERT_NE(path, nullptr) << var;
        const DWORD attributes = GetFileAttributesA(path);
        EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << var << "=" << path;
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY) << var;
    }
}
