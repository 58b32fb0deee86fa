/*
 * Puts together the messages shown when a step of the install fails, in Chinese or English. A
 * report number selects the sentences that say what failed and what happens next; FailureText sets
 * the file and the reason between them. The reason comes from SystemErrorText for Windows errors,
 * or from RegistrationReason for the registration tool. Nothing is displayed here:
 * Setup::ReportFailure passes the texts to the message box and uses ReportOffersRetry to choose
 * its buttons.
 */
#include "SetupReports.h"
#include "SetupState.h"
#include "SetupSystem.h"

#include <windows.h>

using namespace KwSDK;

namespace {

// The reports' texts, GBK in Chinese.
const char CaptionCn[] = "\xB0\xB2\xD7\xB0\xB3\xF6\xB4\xED"; // 安装出错
const char CaptionEn[] = "Installation Error";

// 按“重试”再试一次；按“取消”停止安装，返回选择安装目录。
const char RetryCn[] = "\xB0\xB4\xA1\xB0\xD6\xD8\xCA\xD4\xA1\xB1\xD4\xD9\xCA\xD4\xD2\xBB\xB4\xCE\xA3\xBB"
                       "\xB0\xB4\xA1\xB0\xC8\xA1\xCF\xFB\xA1\xB1\xCD\xA3\xD6\xB9\xB0\xB2\xD7\xB0\xA3\xAC"
                       "\xB7\xB5\xBB\xD8\xD1\xA1\xD4\xF1\xB0\xB2\xD7\xB0\xC4\xBF\xC2\xBC\xA1\xA3";
// Names the two buttons of the box, so it belongs to exactly those reports for which
// ReportOffersRetry answers yes.
const char RetryEn[] = "Retry to try again, or Cancel to stop the installation and choose another folder.";

// 安装将继续，但不导入这些设置。
const char WithoutSettingsCn[] = "\xB0\xB2\xD7\xB0\xBD\xAB\xBC\xCC\xD0\xF8\xA3\xAC\xB5\xAB\xB2\xBB\xB5\xBC\xC8\xEB\xD5\xE2"
                                 "\xD0\xA9\xC9\xE8\xD6\xC3\xA1\xA3";
// Shared by the template and the settings report, since either failure leaves the settings out.
const char WithoutSettingsEn[] = "Setup goes on without the product's registry settings.";

// The wording of one report in both languages: the first pair stands above the file name, the
// second pair below the reason.
struct ReportTexts {
    const char* whatCn;
    const char* whatEn;
    const char* nextCn; // what happens after the report
    const char* nextEn;
};

// In the order of FailureReport.
const ReportTexts Reports[] = {
    {"\xCE\xDE\xB7\xA8\xB8\xB4\xD6\xC6\xCE\xC4\xBC\xFE\xA3\xBA", // 无法复制文件：
     "The file could not be copied:", RetryCn, RetryEn},
    {"\xCE\xDE\xB7\xA8\xB4\xB4\xBD\xA8\xC4\xBF\xC2\xBC\xA3\xBA", // 无法创建目录：
     "The folder could not be created:", RetryCn, RetryEn},
    {"\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB\xD0\xB6\xD4\xD8\xBC\xC7\xC2\xBC\xA3\xBA", // 无法写入卸载记录：
     "The uninstall record could not be written:", RetryCn, RetryEn},
    {"\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xD7\xA2\xB2\xE1\xB1\xED\xC4\xA3\xB0\xE5\xA3\xBA", // 无法读取注册表模板：
     "The registry template could not be read:",
     WithoutSettingsCn, WithoutSettingsEn},
    {"\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB\xD7\xA2\xB2\xE1\xB1\xED\xC9\xE8\xD6\xC3\xA3\xBA", // 无法写入注册表设置：
     "The registry settings could not be written:",
     WithoutSettingsCn, WithoutSettingsEn},
    {"\xCE\xDE\xB7\xA8\xD7\xA2\xB2\xE1\xCD\xE2\xBF\xC7\xC0\xA9\xD5\xB9\xA3\xBA", // 无法注册外壳扩展：
     "The shell extension could not be registered:",
     // 安装将继续，但不注册外壳扩展。
     "\xB0\xB2\xD7\xB0\xBD\xAB\xBC\xCC\xD0\xF8\xA3\xAC\xB5\xAB\xB2\xBB\xD7\xA2\xB2\xE1\xCD\xE2\xBF\xC7\xC0\xA9\xD5"
     "\xB9\xA1\xA3",
     "Setup goes on without it."},
    {"\xCE\xDE\xB7\xA8\xB1\xA3\xB4\xE6\xD4\xAD\xD3\xD0\xB5\xC4\xCE\xC4\xBC\xFE\xB9\xD8\xC1\xAA\xA3\xBA", // 无法保存原有的文件关联：
     "The earlier file associations could not be saved:",
     // 这些文件类型仍由原来的程序打开。
     "\xD5\xE2\xD0\xA9\xCE\xC4\xBC\xFE\xC0\xE0\xD0\xCD\xC8\xD4\xD3\xC9\xD4\xAD\xC0\xB4\xB5\xC4\xB3\xCC\xD0\xF2\xB4"
     "\xF2\xBF\xAA\xA1\xA3",
     "Those file types keep the program that opened them before."},
};

// The formats from here on are filled in by WithNumber and take a single unsigned long, so a
// translation must keep exactly one %lu.
const char ErrorNumberCn[] = "\xB4\xED\xCE\xF3 %lu"; // 错误 N
const char ErrorNumberEn[] = "Error %lu";
const char ExitCodeCn[] = "regsvr32 \xB5\xC4\xCD\xCB\xB3\xF6\xB4\xFA\xC2\xEB\xCE\xAA %lu\xA1\xA3"; // 的退出代码为 N。
const char ExitCodeEn[] = "regsvr32 ended with exit code %lu.";
const char TimedOutCn[] = "regsvr32 \xCE\xB4\xD4\xDA %lu \xC3\xEB\xC4\xDA\xBD\xE1\xCA\xF8\xA1\xA3"; // 未在 N 秒内结束。
const char TimedOutEn[] = "regsvr32 did not finish within %lu seconds.";

// Gives an empty string when Windows has no text for the error in that language. A language of 0
// lets Windows choose.
KwString SystemText(DWORD error, DWORD languageId)
{
    char* text = nullptr;
    // Windows allocates the buffer and stores its address in text, hence the cast of a pointer to
    // the pointer. Inserts are ignored because some messages contain placeholders such as %1 and
    // no arguments are passed for them.
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, languageId, reinterpret_cast<char*>(&text), 0, nullptr);
    KwString result;
    if (n > 0 && text)
        result = text;
    // The buffer belongs to the caller. After a failure the pointer is still null, which LocalFree
    // accepts.
    LocalFree(text);
    // System messages end with a line break, which would add to the blank lines FailureText puts
    // after the reason.
    result.TrimRight();
    return result;
}

KwString WithNumber(const char* format, unsigned long number)
{
    KwString text;
    text.Format(format, number);
    return text;
}

} // namespace

// InstallEntry and CreateShortcuts repeat their step when the user chooses Retry. A report added
// here needs such a loop in its caller and the retry wording in Reports.
int ReportOffersRetry(int report)
{
    return report == REPORT_FILE_COPY || report == REPORT_FOLDER_CREATION || report == REPORT_INSTALL_RECORD;
}

KwString FailureCaption(int language)
{
    return language == LANGUAGE_CHINESE ? CaptionCn : CaptionEn;
}

KwString FailureText(int language, int report, KwString file, KwString reason)
{
    // Keeps the index below inside the table; a number outside the range gives an empty text.
    if (report < REPORT_FILE_COPY || report > REPORT_ASSOCIATIONS)
        return KwString();
    // The first report's number is subtracted, so the numbers may start anywhere but must follow
    // each other without gaps, in the order of the rows.
    const ReportTexts& texts = Reports[report - REPORT_FILE_COPY];
    const bool chinese = language == LANGUAGE_CHINESE;
    return KwString(chinese ? texts.whatCn : texts.whatEn) + "\n" + file + "\n\n" + reason + "\n\n" +
           (chinese ? texts.nextCn : texts.nextEn);
}

KwString SystemErrorText(unsigned long error, int language)
{
    // The system's own language answers for Chinese: on a Western system
    // Chinese texts would not survive the ANSI code page.
    KwString text;
    // The English text is missing on systems without that language. The text then stays empty and
    // the system's own language is tried next.
    if (language == LANGUAGE_ENGLISH)
        text = SystemText(error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    if (text.length == 0)
        text = SystemText(error, 0);
    // The last resort, so that the user has something to pass on: an error 70000 without a text
    // gives "Error 70000".
    if (text.length == 0)
        text = WithNumber(language == LANGUAGE_CHINESE ? ErrorNumberCn : ErrorNumberEn, error);
    return text;
}

// The meaning of result depends on outcome: a system error when the tool could not be started, its
// exit code when it ended. After a timeout it is not used.
KwString RegistrationReason(int language, int outcome, unsigned long result, unsigned long timeoutMs)
{
    const bool chinese = language == LANGUAGE_CHINESE;
    if (outcome == PROCESS_NOT_STARTED)
        return SystemErrorText(result, language);
    // The limit comes in milliseconds and is told in seconds: 30000 becomes 30.
    if (outcome == PROCESS_TIMED_OUT)
        return WithNumber(chinese ? TimedOutCn : TimedOutEn, timeoutMs / 1000);
    return WithNumber(chinese ? ExitCodeCn : ExitCodeEn, result);
}
