// Questions about the machine: its fixed drives and its Windows version.
#ifndef KWSDK_FOUNDATION_KWSYSTEM_H
#define KWSDK_FOUNDATION_KWSYSTEM_H

#include "foundation/KwFile.h"
#include "foundation/KwList.h"

namespace KwSDK {

// One bit per version, as GetWindowsVersion reports it.
enum KwWindowsVersion {
    WINDOWS_UNKNOWN = 0,
    WINDOWS_WIN32S = 1,        // platform 0 (Win32s) or 3 (CE)
    WINDOWS_95 = 4,            // 4.0 on the 9x platform
    WINDOWS_98 = 8,            // 4.10
    WINDOWS_ME = 16,           // 4.90
    WINDOWS_NT4 = 32,          // 4.0 on the NT platform
    WINDOWS_2000 = 64,         // 5.0
    WINDOWS_XP = 128,          // 5.1
    WINDOWS_VISTA = 256,       // 6.0, workstation
    WINDOWS_SERVER_2008 = 512, // 6.0, any other product type
    WINDOWS_7 = 1024,          // 6.1
    WINDOWS_SERVER_2003 = 2048 // 5.2
};

// Empties list, then appends the fixed drives in the platform's order;
// removable, network, optical and RAM drives are left out. Returns 1.
int EnumerateFixedDrives(TKwList<LOGICDRIVERS>* list);

// A KwWindowsVersion code; 6.2 and later are WINDOWS_UNKNOWN.
int GetWindowsVersion();

// The code of a version record as GetVersionExA fills it.
int WindowsVersionCode(const OSVERSIONINFOEXA& info);

} // namespace KwSDK

#endif
