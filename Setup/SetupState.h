// The installer's start-up and the state every page reads: the two language
// tables, the setup folder, the product tree and the current language.
#pragma once

#include "foundation/KwList.h"
#include "foundation/KwParam.h"
#include "foundation/KwString.h"

enum FileNodeType {
    FILENODE_FILE = 1,
    FILENODE_FOLDER = 2
};

// One entry of the product tree, relative to the product folder.
struct FILENODE {
    KwSDK::KwString name;
    int type;
    int size;
};

enum SetupLanguage {
    LANGUAGE_CHINESE = 0,
    LANGUAGE_ENGLISH = 1
};

extern KwSDK::KwProperties PropertiesCn;
extern KwSDK::KwProperties PropertiesEn;
extern KwSDK::KwString SetupDir;
extern KwSDK::TKwList<FILENODE> SourceFileList;
extern KwSDK::KwProperties* CurrentProperties;
extern int CurrentLanguage;

// Records the installer's folder, loads both language tables from it,
// checks that each holds every key the install builds its paths from and
// that the registry template is there, and lists the product tree whole. 0 when anything of that is missing; then
// GetStartupProblems says what.
int LoadSetupData();

// What the last LoadSetupData found missing, under a heading, one line per
// file, key or path by name; "" after a good start. The language is that of
// the system's code page (Chinese under 936, else English): no table may
// have loaded yet, and GBK text reads right only under 936.
KwSDK::KwString GetStartupProblems();
KwSDK::KwString GetStartupCaption();

// Texts of the current language; a missing key reads as "" (0).
KwSDK::KwString GetProperty(KwSDK::KwString key);
int GetPropertyInt(KwSDK::KwString key);

// The installer's folder, with a trailing backslash.
KwSDK::KwString GetSetupDir();

// The product folder the start-up listed, without a trailing backslash:
// the copy reads its entries from there, whatever the language.
KwSDK::KwString GetSourceFolder();

// The whole licence text of the current language; "" when it can't be read.
KwSDK::KwString LoadLicenseText();

enum SourceScanResult {
    SCAN_COMPLETE = 1,
    SCAN_PATH_TOO_LONG = 2, // a path the platform's ANSI calls can't take
    SCAN_UNREADABLE = 3     // an entry whose status, or a folder whose listing, fails
};

// Appends everything below folder to list, pre-order, named relative to
// root. Stops at the first entry that can't be listed as it is and gives
// its path in *where.
int ScanSourceTree(KwSDK::TKwList<FILENODE>* list, KwSDK::KwString root, KwSDK::KwString folder,
                   KwSDK::KwString* where);
