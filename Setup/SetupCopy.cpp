#include "SetupSteps.h"

#include <windows.h>

using namespace KwSDK;

namespace {

bool IsDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Bytes up to the end of the last character that is not a separator, and
// whether the text ends with one. Whole characters: a GBK trail byte may be
// 0x5C and is no separator.
int LengthWithoutSeparators(const char* text, bool* endsWithSeparator)
{
    int keep = 0;
    bool separator = false;
    for (int i = 0, n; (n = KwString::CharBytes(text + i)) > 0; i += n) {
        separator = n == 1 && text[i] == '\\';
        if (!separator)
            keep = i + n;
    }
    *endsWithSeparator = separator;
    return keep;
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

int IsAbsoluteFolder(KwString folder)
{
    const char* p = folder.data;
    if (!p || folder.length < 3)
        return 0;
    if (IsDriveLetter(p[0]) && p[1] == ':' && p[2] == '\\')
        return 1;
    // A network path: two backslashes, then the server's name.
    return p[0] == '\\' && p[1] == '\\' && p[2] != '\\';
}

KwString WithoutTrailingSeparators(KwString folder)
{
    const char* text = folder.data ? folder.data : "";
    bool separator = false;
    int keep = LengthWithoutSeparators(text, &separator);
    // "T:" alone names the current folder of T:, not its root.
    if (separator && keep == 2 && IsDriveLetter(text[0]) && text[1] == ':')
        ++keep;
    KwString result;
    result.Assign(text, keep);
    return result;
}

KwString WithSeparator(KwString folder)
{
    bool separator = false;
    LengthWithoutSeparators(folder.data ? folder.data : "", &separator);
    return separator ? folder : folder + "\\";
}

KwString JoinPath(KwString folder, KwString name)
{
    return WithSeparator(WithoutTrailingSeparators(folder)) + name;
}

unsigned long LastSystemError(unsigned long fallback)
{
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : fallback;
}

unsigned long WriteText(KwString path, int mode, KwString text)
{
    SetLastError(ERROR_SUCCESS);
    KwFileStream stream;
    if (!stream.Open(path, mode))
        return LastSystemError(ERROR_WRITE_FAULT);
    const int written = text.length == 0 || stream.Write(text.data, text.length) == text.length;
    // The bytes reach the disk at the close: a full drive shows there.
    if (stream.Close() && written)
        return ERROR_SUCCESS;
    return LastSystemError(ERROR_WRITE_FAULT);
}
