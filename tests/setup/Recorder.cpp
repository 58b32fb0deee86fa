// Stands in for a program the installer starts (the browser, or a file
// planted under a system tool's name): appends one line, its own path, a
// tab and its command line, to the file named by KW_RECORDER_LOG.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    char log[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("KW_RECORDER_LOG", log, MAX_PATH))
        return 2;
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    HANDLE file = CreateFileA(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 3;
    const char* line = GetCommandLineA();
    DWORD written = 0;
    WriteFile(file, self, lstrlenA(self), &written, nullptr);
    WriteFile(file, "\t", 1, &written, nullptr);
    WriteFile(file, line, lstrlenA(line), &written, nullptr);
    WriteFile(file, "\r\n", 2, &written, nullptr);
    CloseHandle(file);
    return 0;
}
