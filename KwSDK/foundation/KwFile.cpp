/*
 * Runs file-system operations on one stored path by handing its text to the C runtime and the ANSI
 * Win32 calls anew on each request. Type, size, time and mode queries pass through Status, which
 * fills a stat record or records FILE_ERR_NOT_FOUND; IsDirectory and IsFile first reshape the path
 * with ProbeForm. The listing methods all end in Walk. Methods that call each other share one
 * error code, so where a method clears it, before or after such a call, decides what the caller
 * sees.
 */
#include "foundation/KwFile.h"

#include <windows.h>

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <new>

#include "foundation/KwStream.h"
#include "foundation/KwTime.h"

namespace KwSDK {

namespace {

const char* Text(const KwString& s)
{
    return s.data ? s.data : "";
}

const char* FileErrorText(int code)
{
    switch (code) {
    case FILE_ERR_EXISTS: return "File exis";
    case FILE_ERR_BAD_PARAMETER: return "Paramater is wrong";
    case FILE_ERR_PERMISSION_DENIED:
        return "Access denied: file's permission setting does not allow specified access";
    case FILE_ERR_NOT_FOUND: return "Filename or path not found";
    case FILE_ERR_NO_DESCRIPTORS: return "No more file descriptors are available";
    case FILE_ERR_NAME: return "File name error";
    case FILE_ERR_OPEN: return "Open file fail";
    case FILE_ERR_CLOSE: return "Close file fail";
    default: return "Success";
    }
}

// Index of the last path separator, or -1. Steps over double-byte
// characters: in GBK a trail byte may be 0x5C, which is not a separator.
int LastBackslash(const KwString& s)
{
    int last = -1;
    const char* text = Text(s);
    // CharBytes gives the width of the character at i, and a result of 0 or less ends the scan.
    // For C:\a\b the separators are at 2 and 4, so 4 is returned.
    for (int i = 0, n; (n = KwString::CharBytes(text + i)) > 0; i += n) {
        if (n == 1 && text[i] == '\\')
            last = i;
    }
    return last;
}

bool EndsWithBackslash(const KwString& s)
{
    return s.length > 0 && LastBackslash(s) == s.length - 1;
}

// msvcrt's status query takes a 0x5C trail byte at the end of a GBK name
// for a trailing separator and refuses the path; the platform's attribute
// query answers for such a name instead.
int StatusQuery(const KwString& path, struct _stat64i32* st)
{
    if (_stat64i32(Text(path), st) == 0)
        return 0;
    int slash = LastBackslash(path);
    // Only a name whose last byte is 0x5C without being a separator goes on to the attribute
    // query; the rest keep the runtime's failure. A double-byte character needs two bytes, hence
    // the minimum length.
    if (path.length < 2 || path.data[path.length - 1] != '\\' || slash == path.length - 1)
        return -1;
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!GetFileAttributesExA(path.data, GetFileExInfoStandard, &info))
        return -1;
    memset(st, 0, sizeof *st);
    bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    st->st_mode = (unsigned short)((folder ? _S_IFDIR | _S_IEXEC : _S_IFREG) | _S_IREAD);
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
        st->st_mode |= _S_IWRITE;
    st->st_size = (_off_t)info.nFileSizeLow;
    uint64_t ticks = ((uint64_t)info.ftLastWriteTime.dwHighDateTime << 32) |
                     info.ftLastWriteTime.dwLowDateTime;
    // Ticks are 100 ns units since 1601, and epoch is 1970 on that scale. A stamp 25000000 ticks
    // after epoch gives 2 seconds, the fraction being dropped; an earlier one gives 0, because the
    // unsigned subtraction would wrap.
    const uint64_t epoch = 116444736000000000ull;
    st->st_mtime = ticks > epoch ? (__time64_t)((ticks - epoch) / 10000000ull) : 0;
    return 0;
}

// The status of path into st; false, with FILE_ERR_NOT_FOUND recorded, when
// there is none.
bool Status(const KwString& path, struct _stat64i32* st, int* errorCode)
{
    *errorCode = ERR_SUCCESS;
    if (StatusQuery(path, st) != 0) {
        *errorCode = FILE_ERR_NOT_FOUND;
        return false;
    }
    return true;
}

// The status query refuses a trailing separator, and a drive without one.
KwString ProbeForm(const KwString& path)
{
    KwString probe(path);
    if (probe.length > 1 && EndsWithBackslash(probe))
        probe.Assign(Text(path), probe.length - 1);
    if (probe.length > 0 && probe.data[probe.length - 1] == ':')
        probe.Append("\\");
    return probe;
}

// The platform's long form of path; the path itself when that fails or does
// not fit MAX_PATH.
KwString LongForm(const char* path)
{
    char buffer[MAX_PATH];
    DWORD n = GetLongPathNameA(path, buffer, sizeof buffer);
    // A result at or above the buffer size is the length needed, not a length written, so the
    // buffer must not be read then.
    if (n == 0 || n >= sizeof buffer)
        return KwString(path);
    return KwString(buffer);
}

} // namespace

KwFile::KwFile(KwString value) : path(value), errorCode(ERR_SUCCESS), errorText("")
{
    AppendTypeName("KwFile");
}

KwFile::~KwFile() {}

int KwFile::SetPath(KwString value)
{
    errorCode = ERR_SUCCESS;
    path = value;
    return 1;
}

int KwFile::CanRead()
{
    errorCode = ERR_SUCCESS;
    return _access(Text(path), 4) == 0;
}

int KwFile::CanWrite()
{
    errorCode = ERR_SUCCESS;
    // On Windows mode 2 tests the read-only attribute, not the access control list, so a 1 does
    // not promise that opening for writing works.
    return _access(Text(path), 2) == 0;
}

int KwFile::CreateNewFile()
{
    // Must come before _creat, which would cut an existing file to zero length.
    if (Exists()) {
        errorCode = FILE_ERR_EXISTS;
        return 0;
    }
    int fd = _creat(Text(path), _S_IREAD | _S_IWRITE);
    if (fd == -1)
        return 0;
    _close(fd);
    return 1;
}

int KwFile::Delete()
{
    int ok = IsDirectory() ? RemoveDirectoryA(Text(path)) != 0 : remove(Text(path)) == 0;
    // IsDirectory records FILE_ERR_NOT_FOUND for a missing path; clearing afterwards drops that,
    // so the return value alone tells whether the delete worked.
    errorCode = ERR_SUCCESS;
    return ok;
}

int KwFile::Exists()
{
    errorCode = ERR_SUCCESS;
    return _access(Text(path), 0) == 0;
}

KwString KwFile::GetPath()
{
    errorCode = ERR_SUCCESS;
    return path;
}

KwString KwFile::GetName()
{
    errorCode = ERR_SUCCESS;
    int slash = LastBackslash(path);
    if (slash < 0) {
        errorCode = FILE_ERR_NAME;
        return KwString();
    }
    return KwString(Text(path) + slash + 1);
}

KwString KwFile::GetParent()
{
    errorCode = ERR_SUCCESS;
    int slash = LastBackslash(path);
    if (slash < 0) {
        errorCode = FILE_ERR_NAME;
        return KwString();
    }
    KwString parent;
    parent.Assign(Text(path), slash);
    if (parent.length > 0 && parent.data[parent.length - 1] == ':')
        parent.Append("\\");
    return parent;
}

KwFile* KwFile::GetParentFile()
{
    KwString parent = GetParent();
    if (parent.length == 0) {
        errorCode = FILE_ERR_NAME;
        return 0;
    }
    try {
        KwFile* file = new KwFile(parent);
        file->AddRef();
        return file;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int KwFile::IsDirectory()
{
    struct _stat64i32 st;
    // The order of the && matters: st holds values only when Status succeeded. For a missing path
    // both this and IsFile return 0, so they are not opposites.
    return Status(ProbeForm(path), &st, &errorCode) && (st.st_mode & _S_IFDIR) != 0;
}

int KwFile::IsFile()
{
    struct _stat64i32 st;
    return Status(ProbeForm(path), &st, &errorCode) && (st.st_mode & _S_IFDIR) == 0;
}

int KwFile::CanExecute()
{
    struct _stat64i32 st;
    if (!Status(path, &st, &errorCode))
        return 0;
    return (st.st_mode & _S_IEXEC) != 0;
}

KwTime* KwFile::LastModified()
{
    struct _stat64i32 st;
    if (!Status(path, &st, &errorCode))
        return 0;
    // Seconds since 1970 to 100 ns units since 1601.
    uint64_t ticks = (uint64_t)(int64_t)st.st_mtime * 10000000ull + 116444736000000000ull;
    try {
        KwTime* time = new KwTime((uint32_t)ticks, (uint32_t)(ticks >> 32));
        time->AddRef();
        return time;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// A missing file also returns 0; the error code separates it from an empty one.
int KwFile::Length()
{
    struct _stat64i32 st;
    if (!Status(path, &st, &errorCode))
        return 0;
    return (int)st.st_size;
}

// Callers set exactly one of files and names, and names decides which branch runs. A missing
// folder returns 0 with FILE_ERR_NOT_FOUND from IsDirectory. A return of 1 means the search ran,
// even if it kept no entry.
int KwFile::Walk(TKwList<KwFile*>* files, TKwList<KwString>* names, IKwFileFilter* filter)
{
    if (!IsDirectory())
        return 0;
    KwString prefix(path);
    if (!EndsWithBackslash(prefix))
        prefix.Append("\\");
    KwString pattern = prefix + "*.*";
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(Text(pattern), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    do {
        if (strcmp(entry.cFileName, ".") == 0 || strcmp(entry.cFileName, "..") == 0)
            continue;
        if (filter && !filter->Accept(KwString(entry.cFileName)))
            continue;
        // The folder part may still be in short form, as in C:\PROGRA~1, so the joined path is
        // expanded, not just the entry name.
        KwString full = LongForm(Text(prefix + entry.cFileName));
        if (names) {
            names->AddTail(full);
            continue;
        }
        // The reference is taken for the list, so Release gives it back when AddTail fails.
        // Catching inside the loop costs one entry when memory runs out here and lets the search
        // go on to FindClose.
        try {
            KwFile* file = new KwFile(full);
            file->AddRef();
            if (!files->AddTail(file))
                file->Release();
        } catch (const std::bad_alloc&) {
        }
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return 1;
}

int KwFile::ListFiles(TKwList<KwFile*>* list, IKwFileFilter* filter)
{
    errorCode = ERR_SUCCESS;
    // Walk reads a null filter as accept everything, so one is refused here; the overload without
    // a filter asks for all entries.
    if (!list || !filter) {
        errorCode = FILE_ERR_BAD_PARAMETER;
        return 0;
    }
    return Walk(list, 0, filter);
}

int KwFile::ListFiles(TKwList<KwFile*>* list)
{
    errorCode = ERR_SUCCESS;
    if (!list) {
        errorCode = FILE_ERR_BAD_PARAMETER;
        return 0;
    }
    return Walk(list, 0, 0);
}

int KwFile::List(TKwList<KwString>* list, IKwFileFilter* filter)
{
    errorCode = ERR_SUCCESS;
    if (!list || !filter) {
        errorCode = FILE_ERR_BAD_PARAMETER;
        return 0;
    }
    return Walk(0, list, filter);
}

int KwFile::List(TKwList<KwString>* list)
{
    errorCode = ERR_SUCCESS;
    if (!list) {
        errorCode = FILE_ERR_BAD_PARAMETER;
        return 0;
    }
    return Walk(0, list, 0);
}

int KwFile::Mkdir()
{
    errorCode = ERR_SUCCESS;
    // An existing folder also fails here and gets the same code as a missing parent.
    if (_mkdir(Text(path)) != 0) {
        errorCode = FILE_ERR_NOT_FOUND;
        return 0;
    }
    return 1;
}

int KwFile::RenameTo(KwString newPath)
{
    errorCode = ERR_SUCCESS;
    if (rename(Text(path), Text(newPath)) != 0) {
        errorCode = FILE_ERR_NOT_FOUND;
        return 0;
    }
    return 1;
}

int KwFile::SetLastModified(KwTime* time)
{
    errorCode = ERR_SUCCESS;
    if (!time) {
        errorCode = FILE_ERR_BAD_PARAMETER;
        return 0;
    }
    // Gathered as int so that the check sees the values before narrowing: as a WORD, a year of
    // 67561 would turn into 2025.
    int fields[7] = { time->GetYear(), time->GetMonth(), time->GetDay(), time->GetHour(),
                      time->GetMinute(), time->GetSecond(), time->GetMillisecond() };
    // A field outside a WORD would wrap into a plausible but wrong date.
    for (int value : fields)
        if (value < 0 || value > 0xFFFF)
            return 0;
    SYSTEMTIME date;
    date.wYear = (WORD)fields[0];
    date.wMonth = (WORD)fields[1];
    int weekday = time->GetDayOfWeek();
    date.wDayOfWeek = (WORD)(weekday < 0 ? 0 : weekday);
    date.wDay = (WORD)fields[2];
    date.wHour = (WORD)fields[3];
    date.wMinute = (WORD)fields[4];
    date.wSecond = (WORD)fields[5];
    date.wMilliseconds = (WORD)fields[6];
    FILETIME stamp;
    if (!SystemTimeToFileTime(&date, &stamp))
        return 0;
    // OPEN_EXISTING keeps a missing file from being created, and the share flags tolerate other
    // handles opened for reading or writing.
    HANDLE handle = CreateFileA(Text(path), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, 0, OPEN_EXISTING,
                                FILE_ATTRIBUTE_ARCHIVE, 0);
    if (handle == INVALID_HANDLE_VALUE) {
        errorCode = FILE_ERR_OPEN;
        return 0;
    }
    BOOL set = SetFileTime(handle, 0, 0, &stamp);
    if (!CloseHandle(handle)) {
        errorCode = FILE_ERR_CLOSE;
        return 0;
    }
    return set ? 1 : 0;
}

int KwFile::SetModeBit(int bit, int on)
{
    struct _stat64i32 st;
    if (!Status(path, &st, &errorCode))
        return 0;
    // Starts from the current mode so that the other bits survive: with 0600, clearing 0200 leaves
    // 0400.
    int mode = on ? (st.st_mode | bit) : (st.st_mode & ~bit);
    if (_chmod(Text(path), mode) != 0) {
        errorCode = FILE_ERR_NOT_FOUND;
        return 0;
    }
    return 1;
}

int KwFile::SetReadable(int readable)
{
    return SetModeBit(_S_IREAD, readable);
}

int KwFile::SetWritable(int writable)
{
    return SetModeBit(_S_IWRITE, writable);
}

KwFileStream* KwFile::OpenStream(int mode)
{
    if (IsDirectory())
        return 0;
    // Drops the FILE_ERR_NOT_FOUND that IsDirectory records for a missing path; whether such a
    // path can be opened is left to Open.
    errorCode = ERR_SUCCESS;
    try {
        KwFileStream* stream = new KwFileStream();
        stream->AddRef();
        if (!stream->Open(path, mode)) {
            stream->Release();
            return 0;
        }
        return stream;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int KwFile::GetErrorCode()
{
    return errorCode;
}

const char* KwFile::GetErrorText(int code)
{
    const char* text = FileErrorText(code);
    errorText = text;
    return text;
}

KwFile* KwFile::GetModuleDirectory()
{
    char module[MAX_PATH] = { 0 };
    DWORD n = GetModuleFileNameA(0, module, sizeof module);
    if (n == 0 || n >= sizeof module)
        return 0;
    KwString full = LongForm(module);
    int slash = LastBackslash(full);
    KwString folder;
    // C:\App\x.exe gives C:\App. An executable in a root folder gives C:, which ProbeForm
    // completes when IsDirectory or Walk uses it.
    if (slash >= 0)
        folder.Assign(Text(full), slash);
    else
        folder = full;
    try {
        KwFile* file = new KwFile(folder);
        file->AddRef();
        return file;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

KwFile* KwFile::GetProgramFilesDirectory()
{
    char value[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("ProgramFiles", value, sizeof value);
    // Covers an unset variable and a value too long for the buffer, where n is the size needed.
    if (n == 0 || n >= sizeof value)
        return 0;
    try {
        KwFile* file = new KwFile(LongForm(value));
        file->AddRef();
        return file;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

} // namespace KwSDK
