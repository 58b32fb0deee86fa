// What the installer says when its folder is incomplete, byte for byte, and
// how tests make paths longer than the ANSI calls take. Shared by the start-up
// test and the runs of the real Setup.exe.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace startup {

// Chinese (GBK) under code page 936, English under any other.
struct RefusalTexts {
    const char* caption;
    const char* heading;
    const char* missingFile;
    const char* missingKey;
    const char* noProduct;
    const char* tooLong;
    const char* unreadable;
    const char* emptyFile;
};

const RefusalTexts kChinese = {
    "\xB0\xB2\xD7\xB0\xB3\xCC\xD0\xF2", // 安装程序
    // 安装程序的文件不完整，无法开始安装：
    "\xB0\xB2\xD7\xB0\xB3\xCC\xD0\xF2\xB5\xC4\xCE\xC4\xBC\xFE\xB2\xBB\xCD\xEA\xD5\xFB\xA3\xAC\xCE\xDE\xB7\xA8"
    "\xBF\xAA\xCA\xBC\xB0\xB2\xD7\xB0\xA3\xBA",
    "\xC8\xB1\xC9\xD9\xCE\xC4\xBC\xFE\xBB\xF2\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xA3\xBA%s", // 缺少文件或无法读取：
    "%s\xA3\xBA\xC8\xB1\xC9\xD9\xBC\xFC %s \xB5\xC4\xD6\xB5",                          // ：缺少键 … 的值
    "\xD5\xD2\xB2\xBB\xB5\xBD\xB2\xFA\xC6\xB7\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xBA%s",      // 找不到产品文件夹：
    "\xC2\xB7\xBE\xB6\xB9\xFD\xB3\xA4\xA3\xBA%s",                                      // 路径过长：
    "\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xA3\xBA%s",                                      // 无法读取：
    "\xCE\xC4\xBC\xFE\xCE\xAA\xBF\xD5\xA3\xBA%s",                                      // 文件为空：
};

const RefusalTexts kEnglish = {
    "Setup",
    "The installer's files are incomplete; setup cannot start:",
    "Missing or unreadable file: %s",
    "%s: no value for the key %s",
    "Product folder not found: %s",
    "Path too long: %s",
    "Cannot be read: %s",
    "Empty file: %s",
};

inline const RefusalTexts& Texts()
{
    return GetACP() == 936 ? kChinese : kEnglish;
}

// One problem line: format with its one or two names.
inline std::string Line(const char* format, const std::string& a, const std::string& b = "")
{
    char text[1024];
    std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
    return text;
}

// The whole message: the heading, then one line per problem.
inline std::string Message(const std::vector<std::string>& lines)
{
    std::string message = Texts().heading;
    for (const std::string& line : lines)
        message += "\r\n" + line;
    return message;
}

// The keys the install builds its paths and records from, in the order they
// are checked.
const char* const kPathKeys[] = {"productfold",   "sub_dir",           "start_app",   "start_app_ico",
                                 "uninstall_app", "uninstall_app_ico", "regist_root", "uninstall_regkey"};

// The platform's long-path form of an ANSI path.
inline std::wstring LongPathForm(const std::string& path)
{
    wchar_t wide[1024] = {};
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, 1024);
    return L"\\\\?\\" + std::wstring(wide);
}

// Beyond MAX_PATH the ANSI calls refuse; the long-path form makes the file.
inline void MakeLongFile(const std::string& path)
{
    HANDLE file = CreateFileW(LongPathForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path.size() << " bytes";
    CloseHandle(file);
}

} // namespace startup
