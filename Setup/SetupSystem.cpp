/*
 * Finds the programs the installer runs, starts them, and stops or restarts Explorer. The lookups
 * return a full path, or "" on failure, which StartProcess, RestartExplorer and OpenUrl test
 * before launching. RunCommand and RunAndWait share StartProcess, which hands them an open process
 * handle to close; RestartExplorer and OpenUrl go through the shell instead.
 */
#include "SetupSystem.h"

#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>
#include <cstring>

using namespace KwSDK;

namespace {

const int ShortPathBuffer = 1024;

// Serves both the Windows and the system folder, whose API calls have the same signature.
KwString InFolder(UINT (WINAPI* folder)(LPSTR, UINT), const char* name)
{
    char path[MAX_PATH] = {};
    const UINT n = folder(path, MAX_PATH);
    // When the buffer is too small these calls return the size they need, so a count of MAX_PATH
    // or more means path was not filled.
    if (n == 0 || n >= MAX_PATH)
        return KwString();
    KwString result(path);
    // Only a drive's root comes back with its own backslash; other folders need one before the
    // name.
    if (result.length > 0 && result.data[result.length - 1] != '\\')
        result.Append("\\");
    result.Append(name);
    return result;
}

bool FileExists(const KwString& path)
{
    // INVALID_FILE_ATTRIBUTES has every bit set, so it is tested separately from the folder bit.
    const DWORD attributes = GetFileAttributesA(path.data);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The default value of the browser's App Paths key, without the quotes some
// installers put around it.
KwString RegisteredBrowser()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return KwString();
    char value[MAX_PATH + 2] = {};
    DWORD type = 0;
    // One zeroed byte is held back because registry strings may be stored without their NUL.
    DWORD size = sizeof value - 1;
    const LONG read = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return KwString();
    char expanded[MAX_PATH] = {};
    const char* path = value;
    if (type == REG_EXPAND_SZ) {
        const DWORD n = ExpandEnvironmentStringsA(value, expanded, MAX_PATH);
        // This count includes the NUL, so exactly MAX_PATH still fits; hence > here, where the
        // folder calls use >=.
        if (n == 0 || n > MAX_PATH)
            return KwString();
        path = expanded;
    }
    KwString result(path);
    // The length test keeps a lone quote from counting as both ends. For a quoted C:\a, 6
    // characters long, the inclusive range 1 to 4 leaves C:\a.
    if (result.length >= 2 && result.data[0] == '"' && result.data[result.length - 1] == '"')
        result = result.Substring(1, result.length - 2);
    return result;
}

// 0 when the process started, else the system's error.
unsigned long StartProcess(const KwString& program, const KwString& arguments, PROCESS_INFORMATION* process)
{
    std::memset(process, 0, sizeof *process);
    if (program.length <= 0)
        return ERROR_FILE_NOT_FOUND;
    // The application name keeps CreateProcess from looking for the
    // program in the installer's own folder first.
    KwString line = QuoteArgument(program);
    if (arguments.length > 0)
        line = line + " " + arguments;
    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    if (!CreateProcessA(program.data, line.data, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, process))
        return GetLastError();
    // Nothing here uses the thread, so its handle is closed at once. process->hProcess stays open
    // and belongs to the caller.
    CloseHandle(process->hThread);
    return ERROR_SUCCESS;
}

} // namespace

KwString WindowsFolderProgram(const char* name)
{
    return InFolder(GetWindowsDirectoryA, name);
}

KwString SystemFolderProgram(const char* name)
{
    return InFolder(GetSystemDirectoryA, name);
}

KwString BrowserProgram()
{
    // The registered path is used only if the file exists. The fallback below is built from
    // ProgramFiles and returned without that test.
    KwString registered = RegisteredBrowser();
    if (registered.length > 0 && FileExists(registered))
        return registered;
    char folder[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableA("ProgramFiles", folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return KwString();
    return KwString(folder) + "\\Internet Explorer\\iexplore.exe";
}

KwString QuoteArgument(KwString argument)
{
    return "\"" + argument + "\"";
}

KwString TemporaryFolder()
{
    // GetTempPathA can need MAX_PATH + 1 characters. Its result already ends in a backslash, so
    // names can be appended directly.
    char path[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathA(sizeof path, path);
    if (n == 0 || n >= sizeof path)
        return KwString();
    return KwString(path);
}

KwString ShortPath(KwString path)
{
    // GetShortPathNameA works only on a path that exists; for any other the result is "".
    char buffer[ShortPathBuffer] = {};
    const DWORD n = GetShortPathNameA(path.data, buffer, ShortPathBuffer);
    if (n == 0 || n >= ShortPathBuffer)
        return KwString();
    return KwString(buffer);
}

int RunCommand(KwString program, KwString arguments)
{
    PROCESS_INFORMATION process;
    if (StartProcess(program, arguments, &process) != ERROR_SUCCESS)
        return 0;
    // Closing the handle doesn't end the process. The 1 returned means it started, and says
    // nothing of how it ended.
    CloseHandle(process.hProcess);
    return 1;
}

int RunAndWait(KwString program, KwString arguments, unsigned long timeoutMs, unsigned long* result)
{
    PROCESS_INFORMATION process;
    const unsigned long error = StartProcess(program, arguments, &process);
    if (error != ERROR_SUCCESS) {
        *result = error;
        return PROCESS_NOT_STARTED;
    }
    // Stays in force when the wait runs out or fails, or when the exit code can't be read. *result
    // is then normally 0, which is also a valid exit code, so callers must look at the outcome
    // first.
    int outcome = PROCESS_TIMED_OUT;
    DWORD code = 0;
    if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0 && GetExitCodeProcess(process.hProcess, &code))
        outcome = PROCESS_ENDED;
    // A process that timed out is not terminated; it goes on running after this handle is closed.
    CloseHandle(process.hProcess);
    *result = code;
    return outcome;
}

int StopSessionExplorers()
{
    DWORD ownSession = 0;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &ownSession))
        return 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    int found = 0;
    PROCESSENTRY32 entry;
    std::memset(&entry, 0, sizeof entry);
    // Process32First fails unless dwSize is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (entry.szExeFile[0] == 0 || _stricmp(entry.szExeFile, "explorer.exe") != 0)
            continue;
        // Another user's (or service's) shell is none of the installer's business.
        DWORD session = 0;
        if (!ProcessIdToSessionId(entry.th32ProcessID, &session) || session != ownSession)
            continue;
        HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
        if (process) {
            // Termination is asynchronous: the call returns without waiting, so the process may
            // hold its files a moment longer.
            TerminateProcess(process, 1);
            CloseHandle(process);
        }
        // Counts each Explorer of this session, also one that could not be opened or terminated. 0
        // therefore means none was found or the listing failed.
        ++found;
    }
    CloseHandle(snapshot);
    return found;
}

void RestartExplorer()
{
    KwString explorer = WindowsFolderProgram("explorer.exe");
    // SW_SHOWNOACTIVATE leaves the currently active window active.
    if (explorer.length > 0)
        ShellExecuteA(nullptr, "open", explorer.data, nullptr, nullptr, SW_SHOWNOACTIVATE);
}

void OpenUrl(KwString url)
{
    KwString browser = BrowserProgram();
    // The address is passed to this browser as an argument, so the user's default browser plays no
    // part. Without a browser path nothing is opened.
    if (browser.length > 0)
        ShellExecuteA(nullptr, "open", browser.data, QuoteArgument(url).data, nullptr, SW_SHOWDEFAULT);
}
