// The fixed-drive list and the Windows-version code.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

#include "foundation/KwSystem.h"

using namespace KwSDK;

namespace {

std::vector<std::string> Roots(TKwList<LOGICDRIVERS>& list)
{
    std::vector<std::string> roots;
    if (list.MoveFirst()) {
        do
            roots.push_back(list.GetCurrent()->root);
        while (list.MoveNext());
    }
    return roots;
}

// The fixed drives found through the drive bit mask, a second road to the
// same answer.
std::vector<std::string> FixedByMask()
{
    std::vector<std::string> roots;
    DWORD mask = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if (!(mask & (1u << i)))
            continue;
        char root[4] = {static_cast<char>('A' + i), ':', '\\', 0};
        if (GetDriveTypeA(root) == DRIVE_FIXED)
            roots.push_back(root);
    }
    return roots;
}

} // namespace

// Catches: non-fixed drives listed, drives missed or out of order, and a
// list not emptied first.
TEST(Drives, ListsExactlyTheFixedDrives)
{
    TKwList<LOGICDRIVERS> list;
    LOGICDRIVERS stale;
    memset(&stale, 0, sizeof stale);
    strcpy(stale.root, "Q:\\");
    list.AddTail(stale);

    EXPECT_EQ(1, EnumerateFixedDrives(&list));
    std::vector<std::string> expected = FixedByMask();
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected, Roots(list));
    bool hasC = false;
    list.MoveFirst();
    do {
        const LOGICDRIVERS* d = list.GetCurrent();
        SCOPED_TRACE(d->root);
        EXPECT_EQ(3, d->driveType);
        EXPECT_EQ(3u, strlen(d->root));
        for (size_t i = 4; i < sizeof d->root; ++i)
            EXPECT_EQ(0, d->root[i]) << "root padding byte " << i;
        EXPECT_GT(d->totalBytes, 0u);
        EXPECT_LE(d->freeBytes, d->totalBytes);
        hasC = hasC || strcmp(d->root, "C:\\") == 0;
    } while (list.MoveNext());
    EXPECT_TRUE(hasC);

    EXPECT_EQ(1, EnumerateFixedDrives(&list));
    EXPECT_EQ(expected, Roots(list)) << "a second call must replace, not add";
    EXPECT_EQ(0, EnumerateFixedDrives(nullptr));
}

// Catches: the byte layout of the record changing (the installer and the
// list copy it as bytes).
TEST(Drives, RecordIsPacked)
{
    EXPECT_EQ(30u, sizeof(LOGICDRIVERS));
    EXPECT_EQ(10u, offsetof(LOGICDRIVERS, driveType));
    EXPECT_EQ(14u, offsetof(LOGICDRIVERS, totalBytes));
    EXPECT_EQ(22u, offsetof(LOGICDRIVERS, freeBytes));
}

namespace {

bool InDriveStrings(const char* root)
{
    char roots[1024] = {0};
    GetLogicalDriveStringsA(sizeof roots - 1, roots);
    for (const char* r = roots; *r; r += strlen(r) + 1) {
        if (_stricmp(r, root) == 0)
            return true;
    }
    return false;
}

} // namespace

// Catches: a drive listed without asking its type. A letter defined for
// this process only is a drive the platform lists but does not call fixed.
TEST(Drives, NonFixedDriveIsLeftOut)
{
    char letter = 0;
    DWORD mask = GetLogicalDrives();
    for (int i = 25; i >= 3 && !letter; --i) {
        if (!(mask & (1u << i)))
            letter = static_cast<char>('A' + i);
    }
    ASSERT_NE(0, letter);
    char device[3] = {letter, ':', 0};
    char root[4] = {letter, ':', '\\', 0};
    ASSERT_TRUE(DefineDosDeviceA(0, device, "C:\\"));
    UINT type = GetDriveTypeA(root);
    bool seen = InDriveStrings(root);
    TKwList<LOGICDRIVERS> list;
    EnumerateFixedDrives(&list);
    std::vector<std::string> roots = Roots(list);
    DefineDosDeviceA(DDD_REMOVE_DEFINITION, device, nullptr);
    if (!seen || type == DRIVE_FIXED) {
        GTEST_SKIP() << "the defined drive is not a listed non-fixed drive here, type " << type;
    }
    for (const std::string& r : roots)
        EXPECT_NE(root, r);
}

// Catches: a misread row of the version table. Each row is a version
// record as GetVersionExA fills it.
TEST(WindowsVersion, CodeTable)
{
    struct Row {
        DWORD platform;
        DWORD major;
        DWORD minor;
        BYTE productType;
        int code;
    } rows[] = {
        {0, 3, 10, 0, WINDOWS_WIN32S},
        {3, 5, 0, 0, WINDOWS_WIN32S},
        {1, 4, 0, 0, WINDOWS_95},
        {1, 4, 10, 0, WINDOWS_98},
        {1, 4, 90, 0, WINDOWS_ME},
        {1, 4, 3, 0, WINDOWS_UNKNOWN},
        {2, 4, 0, 1, WINDOWS_NT4},
        {2, 4, 10, 1, WINDOWS_98},
        {4, 4, 0, 1, WINDOWS_UNKNOWN},
        {2, 5, 0, 1, WINDOWS_2000},
        {2, 5, 1, 1, WINDOWS_XP},
        {2, 5, 2, 1, WINDOWS_SERVER_2003},
        {2, 5, 2, 3, WINDOWS_SERVER_2003},
        {2, 5, 3, 1, WINDOWS_UNKNOWN},
        {2, 6, 0, 1, WINDOWS_VISTA},
        {2, 6, 0, 3, WINDOWS_SERVER_2008},
        {2, 6, 0, 2, WINDOWS_SERVER_2008},
        {2, 6, 1, 1, WINDOWS_7},
        {2, 6, 1, 3, WINDOWS_7},
        {2, 6, 2, 1, WINDOWS_UNKNOWN}, // Windows 8
        {2, 6, 3, 1, WINDOWS_UNKNOWN},
        {2, 10, 0, 1, WINDOWS_UNKNOWN},
        {2, 3, 51, 1, WINDOWS_UNKNOWN},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        OSVERSIONINFOEXA info;
        memset(&info, 0, sizeof info);
        info.dwOSVersionInfoSize = sizeof info;
        info.dwPlatformId = rows[i].platform;
        info.dwMajorVersion = rows[i].major;
        info.dwMinorVersion = rows[i].minor;
        info.wProductType = rows[i].productType;
        EXPECT_EQ(rows[i].code, WindowsVersionCode(info)) << "row " << i;
    }
}

namespace {

// Runs a private copy of the probe beside this test under the Windows
// version Wine is told to show it; -1 when it cannot run. The copy has a
// name of its own, so parallel runs in one prefix do not share settings.
int ProbeUnder(const char* wineVersion)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    char* slash = strrchr(path, '\\');
    if (n == 0 || !slash)
        return -1;
    strcpy(slash + 1, "kw_version_probe.exe");
    char name[64];
    sprintf(name, "kw_version_probe_%lu.exe", GetCurrentProcessId());
    char copy[MAX_PATH];
    if (!GetTempPathA(MAX_PATH - 64, copy))
        return -1;
    strcat(copy, name);
    if (!CopyFileA(path, copy, FALSE))
        return -1;

    char key[128];
    sprintf(key, "Software\\Wine\\AppDefaults\\%s", name);
    HKEY handle;
    DWORD code = static_cast<DWORD>(-1);
    if (!RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr)) {
        RegSetValueExA(handle, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(wineVersion),
                       static_cast<DWORD>(strlen(wineVersion) + 1));
        RegCloseKey(handle);
        STARTUPINFOA startup;
        memset(&startup, 0, sizeof startup);
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process;
        if (CreateProcessA(copy, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
            WaitForSingleObject(process.hProcess, 30000);
            GetExitCodeProcess(process.hProcess, &code);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
        RegDeleteKeyA(HKEY_CURRENT_USER, key);
    }
    DeleteFileA(copy);
    return static_cast<int>(code);
}

bool UnderWine()
{
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

} // namespace

// Catches: the query reading the short record (no product type) or the
// wrong fields of the platform's answer. A new Wine prefix shows 6.1.
TEST(WindowsVersion, RunningSystem)
{
    OSVERSIONINFOEXA info;
    memset(&info, 0, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)));
    EXPECT_EQ(WindowsVersionCode(info), GetWindowsVersion());
    if (UnderWine() && info.dwMajorVersion == 6 && info.dwMinorVersion == 1) {
        EXPECT_EQ(WINDOWS_7, GetWindowsVersion());
    }
}

// Catches: codes that are right for the build machine's version only.
TEST(WindowsVersion, UnderOtherVersionsOfWine)
{
    if (!UnderWine()) {
        GTEST_SKIP() << "needs Wine's per-program version setting";
    }
    struct Row {
        const char* wineVersion;
        int code;
    } rows[] = {
        {"winxp", WINDOWS_XP},       {"win2k", WINDOWS_2000},     {"win2003", WINDOWS_SERVER_2003},
        {"vista", WINDOWS_VISTA},    {"win2008", WINDOWS_SERVER_2008}, {"win7", WINDOWS_7},
        {"win8", WINDOWS_UNKNOWN},   {"win10", WINDOWS_UNKNOWN},  {"win98", WINDOWS_98},
        {"win95", WINDOWS_95},       {"winme", WINDOWS_ME},       {"nt40", WINDOWS_NT4},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
        EXPECT_EQ(rows[i].code, ProbeUnder(rows[i].wineVersion)) << "row " << i << " " << rows[i].wineVersion;
}
