#include "SetupState.h"

#include "foundation/KwFile.h"
#include "foundation/KwStream.h"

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

} // namespace

int LoadSetupData()
{
    CurrentProperties = &PropertiesCn;
    KwString folder = ModuleFolder();
    if (folder == "")
        return 0;
    SetupDir = folder + "\\";
    if (!PropertiesCn.Load(SetupDir + "setup_cn.properties"))
        return 0;
    if (!PropertiesEn.Load(SetupDir + "setup_en.properties"))
        return 0;
    KwString root = SetupDir + GetProperty("productfold");
    ScanSourceTree(&SourceFileList, root, root);
    return 1;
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

void ScanSourceTree(TKwList<FILENODE>* list, KwString root, KwString folder)
{
    KwFile dir(folder);
    TKwList<KwFile*> children;
    if (!dir.ListFiles(&children))
        return;
    const int skip = root.length + 1;
    if (children.MoveFirst()) {
        do {
            KwFile* child = *children.GetCurrent();
            KwString path = child->GetPath();
            FILENODE node;
            node.name = path.Substring(skip, -1);
            if (child->IsDirectory()) {
                node.type = FILENODE_FOLDER;
                node.size = 0;
                list->AddTail(node);
                ScanSourceTree(list, root, path);
            } else {
                node.type = FILENODE_FILE;
                node.size = child->Length();
                list->AddTail(node);
            }
            child->Release();
        } while (children.MoveNext());
    }
}
