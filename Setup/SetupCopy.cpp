#include "SetupSteps.h"
#include "SetupState.h"

#include <windows.h>

using namespace KwSDK;

namespace {

// The failure report's texts, GBK in Chinese.
const char CaptionCn[] = "\xB0\xB2\xD7\xB0\xB3\xF6\xB4\xED"; // 安装出错
const char CaptionEn[] = "Installation Error";
const char FileFailedCn[] = "\xCE\xDE\xB7\xA8\xB8\xB4\xD6\xC6\xCE\xC4\xBC\xFE\xA3\xBA"; // 无法复制文件：
const char FileFailedEn[] = "The file could not be copied:";
const char FolderFailedCn[] = "\xCE\xDE\xB7\xA8\xB4\xB4\xBD\xA8\xC4\xBF\xC2\xBC\xA3\xBA"; // 无法创建目录：
const char FolderFailedEn[] = "The folder could not be created:";
// 按“重试”再试一次；按“取消”停止安装，返回选择安装目录。
const char ChoiceCn[] = "\xB0\xB4\xA1\xB0\xD6\xD8\xCA\xD4\xA1\xB1\xD4\xD9\xCA\xD4\xD2\xBB\xB4\xCE\xA3\xBB"
                        "\xB0\xB4\xA1\xB0\xC8\xA1\xCF\xFB\xA1\xB1\xCD\xA3\xD6\xB9\xB0\xB2\xD7\xB0\xA3\xAC"
                        "\xB7\xB5\xBB\xD8\xD1\xA1\xD4\xF1\xB0\xB2\xD7\xB0\xC4\xBF\xC2\xBC\xA1\xA3";
const char ChoiceEn[] = "Retry to try again, or Cancel to stop the installation and choose another folder.";
const char ErrorNumberCn[] = "\xB4\xED\xCE\xF3 "; // 错误
const char ErrorNumberEn[] = "Error ";

KwString SystemText(DWORD error, DWORD languageId)
{
    char* text = nullptr;
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, languageId, reinterpret_cast<char*>(&text), 0, nullptr);
    KwString result;
    if (n > 0 && text)
        result = text;
    LocalFree(text);
    result.TrimRight();
    return result;
}

} // namespace

unsigned long CopyProductFile(KwString source, KwString target)
{
    return CopyFileA(source.data, target.data, FALSE) ? ERROR_SUCCESS : GetLastError();
}

unsigned long CreateProductFolder(KwString target)
{
    if (CreateDirectoryA(target.data, nullptr))
        return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    // An earlier install left it; a file of that name is a failure.
    const DWORD attributes = GetFileAttributesA(target.data);
    if (error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return ERROR_SUCCESS;
    return error;
}

int IsFileInUse(unsigned long error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

KwString SystemErrorText(unsigned long error, int language)
{
    // The system's own language answers for Chinese: on a Western system
    // Chinese texts would not survive the ANSI code page.
    KwString text;
    if (language == LANGUAGE_ENGLISH)
        text = SystemText(error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    if (text.length == 0)
        text = SystemText(error, 0);
    if (text.length == 0) {
        text = language == LANGUAGE_CHINESE ? ErrorNumberCn : ErrorNumberEn;
        KwString number;
        number.Format("%lu", error);
        text = text + number;
    }
    return text;
}

KwString CopyFailureCaption(int language)
{
    return language == LANGUAGE_CHINESE ? CaptionCn : CaptionEn;
}

KwString CopyFailureText(int language, int entryType, KwString target, KwString reason)
{
    const bool chinese = language == LANGUAGE_CHINESE;
    const char* what = entryType == FILENODE_FOLDER ? (chinese ? FolderFailedCn : FolderFailedEn)
                                                    : (chinese ? FileFailedCn : FileFailedEn);
    return KwString(what) + "\n" + target + "\n\n" + reason + "\n\n" + (chinese ? ChoiceCn : ChoiceEn);
}

int IsAbsoluteFolder(KwString folder)
{
    const char* p = folder.data;
    if (!p || folder.length < 3)
        return 0;
    const bool letter = (p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z');
    if (letter && p[1] == ':' && p[2] == '\\')
        return 1;
    // A network path: two backslashes, then the server's name.
    return p[0] == '\\' && p[1] == '\\' && p[2] != '\\';
}

KwString WithoutTrailingSeparators(KwString folder)
{
    // Whole characters: a GBK trail byte may be 0x5C and is no separator.
    const char* text = folder.data ? folder.data : "";
    int keep = 0;
    for (int i = 0, n; (n = KwString::CharBytes(text + i)) > 0; i += n) {
        if (n == 2 || text[i] != '\\')
            keep = i + n;
    }
    KwString result;
    result.Assign(text, keep);
    return result;
}
