/*
 * Answers two unrelated questions through Win32 calls and keeps no state between them. The drive
 * query walks the platform's list of root paths and appends a record for each fixed one to the
 * caller's list. The version query fills a zeroed record and passes it to a mapping that depends
 * on that record alone.
 */
#include "foundation/KwSystem.h"

#include <string.h>

#ifndef VER_PLATFORM_WIN32_CE
#define VER_PLATFORM_WIN32_CE 3 // the platform id Windows CE reports
#endif

namespace KwSDK {

namespace {

// The platform's own limit is 26 roots of 4 bytes; the rest is slack.
const DWORD DRIVE_STRINGS_BYTES = 1024;

} // namespace

int EnumerateFixedDrives(TKwList<LOGICDRIVERS>* list)
{
    if (!list)
        return 0;
    list->RemoveAll();
    char roots[DRIVE_STRINGS_BYTES];
    memset(roots, 0, sizeof roots);
    DWORD used = GetLogicalDriveStringsA(DRIVE_STRINGS_BYTES - 1, roots);
    // 0 means the call failed, and a value beyond the buffer is the size it would have needed;
    // either way the list stays empty.
    if (used == 0 || used >= DRIVE_STRINGS_BYTES)
        return 1;
    // The roots lie back to back, each with its own NUL, and an empty one ends the list: "C:\"
    // takes 4 bytes, so the next root starts at offset 4.
    for (const char* root = roots; *root; root += strlen(root) + 1) {
        if (GetDriveTypeA(root) != DRIVE_FIXED)
            continue;
        LOGICDRIVERS drive;
        memset(&drive, 0, sizeof drive);
        size_t n = strlen(root);
        // A longer root is cut one byte short so that the zeroed record still supplies the closing
        // NUL.
        memcpy(drive.root, root, n < sizeof drive.root ? n : sizeof drive.root - 1);
        drive.driveType = DRIVE_FIXED;
        ULARGE_INTEGER available;
        ULARGE_INTEGER total;
        // When the sizes cannot be read, the drive is still listed, with both left at 0.
        if (GetDiskFreeSpaceExA(root, &available, &total, nullptr)) {
            drive.freeBytes = available.QuadPart;
            drive.totalBytes = total.QuadPart;
        }
        list->AddTail(drive);
    }
    return 1;
}

int WindowsVersionCode(const OSVERSIONINFOEXA& info)
{
    if (info.dwPlatformId == VER_PLATFORM_WIN32s || info.dwPlatformId == VER_PLATFORM_WIN32_CE)
        return WINDOWS_WIN32S;
    switch (info.dwMajorVersion) {
    case 4:
        if (info.dwMinorVersion == 90)
            return WINDOWS_ME;
        if (info.dwMinorVersion == 10)
            return WINDOWS_98;
        if (info.dwMinorVersion != 0)
            return WINDOWS_UNKNOWN;
        // 4.0 is shared by both Windows families, so here the platform id has to decide.
        if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
            return WINDOWS_95;
        if (info.dwPlatformId == VER_PLATFORM_WIN32_NT)
            return WINDOWS_NT4;
        return WINDOWS_UNKNOWN;
    case 5:
        switch (info.dwMinorVersion) {
        case 0: return WINDOWS_2000;
        case 1: return WINDOWS_XP;
        case 2: return WINDOWS_SERVER_2003;
        default: return WINDOWS_UNKNOWN;
        }
    case 6:
        switch (info.dwMinorVersion) {
        case 0: return info.wProductType == VER_NT_WORKSTATION ? WINDOWS_VISTA : WINDOWS_SERVER_2008;
        case 1: return WINDOWS_7;
        default: return WINDOWS_UNKNOWN;
        }
    default:
        return WINDOWS_UNKNOWN;
    }
}

int GetWindowsVersion()
{
    // A failed query leaves the record zeroed: platform 0 reads as Win32s.
    OSVERSIONINFOEXA info;
    memset(&info, 0, sizeof info);
    // The platform reads this size to tell the extended record from the shorter one; wProductType
    // exists only in the extended one.
    info.dwOSVersionInfoSize = sizeof info;
    GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info));
    return WindowsVersionCode(info);
}

} // namespace KwSDK
