#include "SetupState.h"

#include "foundation/KwFile.h"
#include "foundation/KwStream.h"

#include <windows.h>

#include <cstdlib>
#include <new>

using namespace KwSDK;

// Defined together so that they are built in this order and destroyed in the
// reverse order after the entry point returns.
KwProperties PropertiesCn;
KwProperties PropertiesEn;
KwString SetupDir;
TKwList<FILENODE> SourceFileList;
KwProperties* CurrentProperties = nullptr;
int CurrentLanguage = LANGUAGE_CHINESE;

namespace {

KwString StartupProblems;
KwString SourceFolder;

// The keys every path of the install is built from: the product and program
// folders, the programs and icons the shortcuts name, the registry template's
// token for the install path and the registry key the uninstaller removes.
// An empty one would build a path of the setup folder itself or of a folder
// in place of a file, import the token as it stands, or end the record with
// an empty line.
const char* const PathKeys[] = {"productfold", "sub_dir", "start_app", "start_app_ico", "uninstall_app",
                                "uninstall_app_ico", "regist_root", "uninstall_regkey"};

// The registry template, imported after the copy.
const char RegistryTemplate[] = "setup.reg";

struct StartupTexts {
    const char* caption;
    const char* heading;
    const char* noSetupFolder;
    const char* missingFile;   // the file's path
    const char* missingKey;    // the file's name, the key
    const char* emptyFile;     // the file's path
    const char* noProduct;     // the folder's path
    const char* pathTooLong;   // the path
    const char* unreadable;    // the path
};

// GBK, like the wizard's other built-in texts.
const StartupTexts ChineseTexts = {
    "\xB0\xB2\xD7\xB0\xB3\xCC\xD0\xF2",
    "\xB0\xB2\xD7\xB0\xB3\xCC\xD0\xF2\xB5\xC4\xCE\xC4\xBC\xFE\xB2\xBB\xCD\xEA\xD5\xFB\xA3\xAC\xCE\xDE\xB7\xA8"
    "\xBF\xAA\xCA\xBC\xB0\xB2\xD7\xB0\xA3\xBA",
    "\xCE\xDE\xB7\xA8\xC8\xB7\xB6\xA8\xB0\xB2\xD7\xB0\xB3\xCC\xD0\xF2\xCB\xF9\xD4\xDA\xB5\xC4\xCE\xC4\xBC\xFE"
    "\xBC\xD0",
    "\xC8\xB1\xC9\xD9\xCE\xC4\xBC\xFE\xBB\xF2\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xA3\xBA%s",
    "%s\xA3\xBA\xC8\xB1\xC9\xD9\xBC\xFC %s \xB5\xC4\xD6\xB5",
    "\xCE\xC4\xBC\xFE\xCE\xAA\xBF\xD5\xA3\xBA%s",
    "\xD5\xD2\xB2\xBB\xB5\xBD\xB2\xFA\xC6\xB7\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xBA%s",
    "\xC2\xB7\xBE\xB6\xB9\xFD\xB3\xA4\xA3\xBA%s",
    "\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xA3\xBA%s",
};

const StartupTexts EnglishTexts = {
    "Setup",
    "The installer's files are incomplete; setup cannot start:",
    "The installer's own folder cannot be determined",
    "Missing or unreadable file: %s",
    "%s: no value for the key %s",
    "Empty file: %s",
    "Product folder not found: %s",
    "Path too long: %s",
    "Cannot be read: %s",
};

const StartupTexts& Texts()
{
    return GetACP() == 936 ? ChineseTexts : EnglishTexts;
}

void AddProblem(const char* format, const KwString& first, const KwString& second = KwString())
{
    KwString line;
    line.Format(format, first.data ? first.data : "", second.data ? second.data : "");
    StartupProblems.Append("\r\n");
    StartupProblems.Append(line.data);
}

// Loads one language table from the setup folder and checks its path keys.
void LoadTable(KwProperties* table, const char* name)
{
    if (!table->Load(SetupDir + name)) {
        AddProblem(Texts().missingFile, SetupDir + name);
        return;
    }
    for (const char* key : PathKeys) {
        if (table->GetString(key, "").length == 0)
            AddProblem(Texts().missingKey, name, key);
    }
}

// The template must be there to be read at the end of the copy; an empty
// one would import nothing.
void CheckRegistryTemplate()
{
    const KwString path = SetupDir + RegistryTemplate;
    KwFileStream stream;
    if (!stream.Open(path, STREAM_MODE_READ)) {
        AddProblem(Texts().missingFile, path);
        return;
    }
    if (stream.Available() <= 0)
        AddProblem(Texts().emptyFile, path);
    stream.Close();
}

// The folder of the running executable, without a trailing backslash;
// "" when the platform can't say.
KwString ModuleFolder()
{
    KwFile* folder = KwFile::GetModuleDirectory();
    if (!folder)
        return KwString();
    KwString path = folder->GetPath();
    folder->Release();
    return path;
}

// The longest path the ANSI file calls take, its NUL not counted; a folder
// also needs room for its listing pattern ("\*.*").
const int LongestFilePath = MAX_PATH - 1;
const int LongestFolderPath = LongestFilePath - 4;

// Fills SourceFileList from the product folder root; a folder that is
// missing or can't be listed whole is a problem.
void ListProductTree(const KwString& root)
{
    KwFile rootFolder(root);
    if (!rootFolder.IsDirectory()) {
        AddProblem(Texts().noProduct, root);
        return;
    }
    KwString where;
    const int scanned = ScanSourceTree(&SourceFileList, root, root, &where);
    if (scanned == SCAN_PATH_TOO_LONG)
        AddProblem(Texts().pathTooLong, where);
    else if (scanned == SCAN_UNREADABLE)
        AddProblem(Texts().unreadable, where);
}

} // namespace

int LoadSetupData()
{
    StartupProblems = "";
    SourceFolder = "";
    CurrentProperties = &PropertiesCn;
    KwString folder = ModuleFolder();
    if (folder == "") {
        AddProblem(Texts().noSetupFolder, KwString());
    } else {
        SetupDir = folder + "\\";
        LoadTable(&PropertiesCn, "setup_cn.properties");
        LoadTable(&PropertiesEn, "setup_en.properties");
        CheckRegistryTemplate();
        // The product folder's name comes from the Chinese table, the
        // language the wizard starts in; the copy reads the folder listed.
        const KwString product = PropertiesCn.GetString("productfold", "");
        if (product.length > 0) {
            SourceFolder = SetupDir + product;
            ListProductTree(SourceFolder);
        }
    }
    if (StartupProblems.length == 0)
        return 1;
    StartupProblems = Texts().heading + StartupProblems;
    return 0;
}

KwString GetStartupProblems()
{
    return StartupProblems;
}

KwString GetStartupCaption()
{
    return Texts().caption;
}

KwString GetProperty(KwString key)
{
    if (!CurrentProperties)
        return KwString();
    return CurrentProperties->GetString(key, "");
}

int GetPropertyInt(KwString key)
{
    if (!CurrentProperties)
        return 0;
    KwString value = CurrentProperties->GetString(key, "0");
    if (value.length <= 0)
        return 0;
    return std::atoi(value.data);
}

KwString GetSetupDir()
{
    return SetupDir;
}

KwString GetSourceFolder()
{
    return SourceFolder;
}

KwString LoadLicenseText()
{
    const char* name = nullptr;
    if (CurrentLanguage == LANGUAGE_CHINESE)
        name = "license_cn.txt";
    else if (CurrentLanguage == LANGUAGE_ENGLISH)
        name = "license_en.txt";
    if (!name)
        return KwString();

    KwFileStream stream;
    if (!stream.Open(ModuleFolder() + "\\" + name, STREAM_MODE_READ))
        return KwString();
    // An empty file has nothing available (-1): that is the empty text.
    const int length = stream.Available();
    if (length <= 0) {
        stream.Close();
        return KwString();
    }
    char* text = new (std::nothrow) char[length + 1];
    if (!text) {
        stream.Close();
        return KwString();
    }
    const int got = stream.Read(text, length);
    text[got > 0 ? got : 0] = '\0';
    stream.Close();
    KwString result(text);
    delete[] text;
    return result;
}

int ScanSourceTree(TKwList<FILENODE>* list, KwString root, KwString folder, KwString* where)
{
    KwFile dir(folder);
    TKwList<KwFile*> children;
    if (!dir.ListFiles(&children)) {
        *where = folder;
        return SCAN_UNREADABLE;
    }
    const int skip = root.length + 1;
    int result = SCAN_COMPLETE;
    if (children.MoveFirst()) {
        do {
            KwFile* child = *children.GetCurrent();
            KwString path = child->GetPath();
            // Every child is released, also after the scan has stopped.
            if (result == SCAN_COMPLETE) {
                FILENODE node;
                node.name = path.Substring(skip, -1);
                if (path.length > LongestFilePath) {
                    *where = path;
                    result = SCAN_PATH_TOO_LONG;
                } else if (child->IsDirectory()) {
                    if (path.length > LongestFolderPath) {
                        *where = path;
                        result = SCAN_PATH_TOO_LONG;
                    } else {
                        node.type = FILENODE_FOLDER;
                        node.size = 0;
                        list->AddTail(node);
                        result = ScanSourceTree(list, root, path, where);
                    }
                } else if (child->GetErrorCode() != ERR_SUCCESS) {
                    *where = path;
                    result = SCAN_UNREADABLE;
                } else {
                    node.type = FILENODE_FILE;
                    node.size = child->Length();
                    list->AddTail(node);
                }
            }
            child->Release();
        } while (children.MoveNext());
    }
    return result;
}
