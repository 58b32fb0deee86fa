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

// Records the installer's folder, loads both language tables from it and
// lists the product tree. 0 when the folder or either table is missing.
int LoadSetupData();

// Texts of the current language; a missing key reads as "" (0).
KwSDK::KwString GetProperty(KwSDK::KwString key);
int GetPropertyInt(KwSDK::KwString key);

// The installer's folder, with a trailing backslash.
KwSDK::KwString GetSetupDir();

// The whole licence text of the current language; "" when it can't be read.
KwSDK::KwString LoadLicenseText();

// Appends everything below folder to list, pre-order, named relative to root.
void ScanSourceTree(KwSDK::TKwList<FILENODE>* list, KwSDK::KwString root, KwSDK::KwString folder);
