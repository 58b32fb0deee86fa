// What the wizard says when a step of the install fails, byte for byte
// (Chinese in GBK): shared by the install-step tests and the runs of the
// real Setup.exe.
#pragma once

#include <windows.h>

#include <string>

namespace reports {

// The reports in the installer's numbering.
enum Report {
    // Numbering starts at 1 and follows the row order of kTexts, so a report added or moved here
    // needs its row added or moved there too.
    FileCopy = 1,
    FolderCreation = 2,
    InstallRecord = 3,
    RegistryTemplate = 4,
    RegistryCopy = 5,
    Registration = 6,
    Associations = 7
};

// 按“重试”再试一次；按“取消”停止安装，返回选择安装目录。
const char RetryCn[] = "\xB0\xB4\xA1\xB0\xD6\xD8\xCA\xD4\xA1\xB1\xD4\xD9\xCA\xD4\xD2\xBB\xB4\xCE\xA3\xBB"
                       "\xB0\xB4\xA1\xB0\xC8\xA1\xCF\xFB\xA1\xB1\xCD\xA3\xD6\xB9\xB0\xB2\xD7\xB0\xA3\xAC"
                       "\xB7\xB5\xBB\xD8\xD1\xA1\xD4\xF1\xB0\xB2\xD7\xB0\xC4\xBF\xC2\xBC\xA1\xA3";
// Shared by the first three rows of kTexts, the reports that offer Retry.
const char RetryEn[] = "Retry to try again, or Cancel to stop the installation and choose another folder.";
// 安装将继续，但不导入这些设置。
const char SettingsCn[] = "\xB0\xB2\xD7\xB0\xBD\xAB\xBC\xCC\xD0\xF8\xA3\xAC\xB5\xAB\xB2\xBB\xB5\xBC\xC8\xEB"
                          "\xD5\xE2\xD0\xA9\xC9\xE8\xD6\xC3\xA1\xA3";
const char SettingsEn[] = "Setup goes on without the product's registry settings.";

struct Texts {
    bool retry; // Retry and Cancel, else OK only
    // Ends in a colon, full-width in the Chinese text, because Expected puts the file's path on
    // the next line.
    const char* whatCn;
    const char* whatEn;
    // Closes the message: what the buttons do when retry is set, otherwise how setup carries on.
    const char* nextCn;
    const char* nextEn;
};

// One row per Report value, in the same order.
const Texts kTexts[] = {
    {true, "\xCE\xDE\xB7\xA8\xB8\xB4\xD6\xC6\xCE\xC4\xBC\xFE\xA3\xBA", // 无法复制文件：
     "The file could not be copied:", RetryCn, RetryEn},
    {true, "\xCE\xDE\xB7\xA8\xB4\xB4\xBD\xA8\xC4\xBF\xC2\xBC\xA3\xBA", // 无法创建目录：
     "The folder could not be created:", RetryCn, RetryEn},
    {true, "\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB\xD0\xB6\xD4\xD8\xBC\xC7\xC2\xBC\xA3\xBA", // 无法写入卸载记录：
     "The uninstall record could not be written:", RetryCn, RetryEn},
    {false, "\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xD7\xA2\xB2\xE1\xB1\xED\xC4\xA3\xB0\xE5\xA3\xBA", // 无法读取注册表模板：
     "The registry template could not be read:", SettingsCn, SettingsEn},
    {false, "\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB\xD7\xA2\xB2\xE1\xB1\xED\xC9\xE8\xD6\xC3\xA3\xBA", // 无法写入注册表设置：
     "The registry settings could not be written:", SettingsCn, SettingsEn},
    {false, "\xCE\xDE\xB7\xA8\xD7\xA2\xB2\xE1\xCD\xE2\xBF\xC7\xC0\xA9\xD5\xB9\xA3\xBA", // 无法注册外壳扩展：
     "The shell extension could not be registered:",
     // 安装将继续，但不注册外壳扩展。
     "\xB0\xB2\xD7\xB0\xBD\xAB\xBC\xCC\xD0\xF8\xA3\xAC\xB5\xAB\xB2\xBB\xD7\xA2\xB2\xE1\xCD\xE2\xBF\xC7\xC0\xA9\xD5\xB9\xA1\xA3",
     "Setup goes on without it."},
    {false,
     "\xCE\xDE\xB7\xA8\xB1\xA3\xB4\xE6\xD4\xAD\xD3\xD0\xB5\xC4\xCE\xC4\xBC\xFE\xB9\xD8\xC1\xAA\xA3\xBA", // 无法保存原有的文件关联：
     "The earlier file associations could not be saved:",
     // 这些文件类型仍由原来的程序打开。
     "\xD5\xE2\xD0\xA9\xCE\xC4\xBC\xFE\xC0\xE0\xD0\xCD\xC8\xD4\xD3\xC9\xD4\xAD\xC0\xB4\xB5\xC4\xB3\xCC\xD0\xF2\xB4\xF2\xBF\xAA"
     "\xA1\xA3",
     "Those file types keep the program that opened them before."},
};

inline const Texts& TextsOf(int report)
{
    // Turns the 1-based number into a row index: FileCopy (1) gives row 0, Associations (7) gives
    // row 6. The report must lie in that range.
    return kTexts[report - FileCopy];
}

inline std::string Expected(int report, bool english, const std::string& file, const std::string& reason)
{
    const Texts& t = TextsOf(report);
    // The first text is made a std::string so that + joins strings instead of adding to a pointer.
    // Report 1 in English with file "C:\a.txt" gives "The file could not be copied:", the path on
    // the next line, then the reason and the Retry sentence, each after a blank line.
    return std::string(english ? t.whatEn : t.whatCn) + "\n" + file + "\n\n" + reason + "\n\n" +
           (english ? t.nextEn : t.nextCn);
}

inline std::string Caption(bool english)
{
    return english ? "Installation Error" : "\xB0\xB2\xD7\xB0\xB3\xF6\xB4\xED"; // 安装出错
}

// The registration tool's exit code as the report gives it.
inline std::string ExitCodeReason(unsigned long code, bool english)
{
    // regsvr32 的退出代码为 N。
    return english ? "regsvr32 ended with exit code " + std::to_string(code) + "."
                   : "regsvr32 \xB5\xC4\xCD\xCB\xB3\xF6\xB4\xFA\xC2\xEB\xCE\xAA " + std::to_string(code) + "\xA1\xA3";
}

// The system's text for an error, as the reports quote it.
inline std::string SystemReason(DWORD error, bool english)
{
    char text[512] = {};
    // IGNORE_INSERTS leaves placeholders such as %1 as they are, since no arguments are passed.
    // Chinese skips this call with n = 0 and goes straight to the one below.
    DWORD n = english ? FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                       MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text, sizeof text, nullptr)
                      : 0;
    // Also the fallback when US English text is not available. Language 0 lets Windows choose by
    // its own search order.
    if (n == 0)
        n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                           sizeof text, nullptr);
    // n excludes the terminating null; if both calls fail it is 0 and the reason is empty.
    std::string reason(text, n);
    // System messages usually end in a line break, which would add to the blank line Expected puts
    // after the reason: "Access is denied.\r\n" becomes "Access is denied.". Trimming by bytes
    // cannot split a GBK character, whose second byte is never one of these three.
    while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n' || reason.back() == ' '))
        reason.pop_back();
    return reason;
}

} // namespace reports
