/*
 * Registers image file types for the viewer in the Windows registry. RegisterFileType first notes
 * the program an extension belonged to in filelink.txt, then writes the extension's entries and a
 * progid key holding the icon and the open command. On Windows 7 the association is read and
 * replaced in the user's Explorer settings, otherwise in the classes root. The helpers that set
 * values open a key but don't create it, so creating the key has to come first. The table of
 * extensions gives the wizard's check boxes their file types.
 */
#include "SetupSteps.h"

#include "foundation/KwSystem.h"

#include <windows.h>
#include <cstring>

using namespace KwSDK;

namespace {

// Lies below the current user's root. Explorer keeps one subkey per extension here, named with its
// dot.
const char FileExtsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";

// Sixteen boxes, nineteen extensions, in the order the wizard writes them.
const char* const JpegExtensions[] = {".JPEG", ".JPG", nullptr};
// The null pointer ends the list and stops the loop in WriteAssociations; a list without it would
// be read past its end.
const char* const PngExtensions[] = {".PNG", nullptr};
const char* const Jp2Extensions[] = {".JP2", nullptr};
const char* const BmpExtensions[] = {".BMP", nullptr};
const char* const GifExtensions[] = {".GIF", nullptr};
const char* const PcxExtensions[] = {".PCX", nullptr};
const char* const PgxExtensions[] = {".PGX", nullptr};
const char* const RasExtensions[] = {".RAS", nullptr};
const char* const TgaExtensions[] = {".TGA", nullptr};
const char* const TiffExtensions[] = {".TIFF", ".TIF", nullptr};
const char* const JpcExtensions[] = {".JPC", nullptr};
const char* const PpmExtensions[] = {".PPM", nullptr};
const char* const PgmExtensions[] = {".PGM", nullptr};
const char* const PbmExtensions[] = {".PBM", nullptr};
const char* const IcoExtensions[] = {".ICO", ".ICON", nullptr};
const char* const WmfExtensions[] = {".WMF", nullptr};

// The index is the number of the check box, so this order must match typeBoxes: box 9 gives
// ".TIFF" and then ".TIF". A missing entry at the end would leave a null pointer that
// WriteAssociations would dereference.
const char* const* const BoxExtensions[FILE_TYPE_BOX_COUNT] = {
    JpegExtensions, PngExtensions, Jp2Extensions, BmpExtensions, GifExtensions, PcxExtensions,
    PgxExtensions, RasExtensions, TgaExtensions, TiffExtensions, JpcExtensions, PpmExtensions,
    PgmExtensions, PbmExtensions, IcoExtensions, WmfExtensions};

// The parent is opened, not created, so a missing parent gives 0. A key that already exists is
// opened unchanged and counts as success, which lets an install be repeated.
int CreateKeyIn(HKEY root, const char* parent, const char* name)
{
    HKEY parentKey = nullptr;
    if (RegOpenKeyA(root, parent, &parentKey) != ERROR_SUCCESS)
        return 0;
    HKEY key = nullptr;
    const LONG made = RegCreateKeyExA(parentKey, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                      &key, nullptr);
    if (made == ERROR_SUCCESS)
        RegCloseKey(key);
    RegCloseKey(parentKey);
    return made == ERROR_SUCCESS;
}

// The registry wants the size with the closing zero: "image" is stored as 6 bytes. A null name
// sets the key's default value.
int SetString(HKEY key, const char* name, const char* data)
{
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                          static_cast<DWORD>(std::strlen(data) + 1)) == ERROR_SUCCESS;
}

// The string value ("" when it is absent or longer than 255 bytes). An
// expandable string is kept as stored, unexpanded, like a plain one.
KwString ReadValue(HKEY key, const char* name)
{
    char value[256] = {};
    DWORD size = sizeof value;
    DWORD type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || size > sizeof value)
        return KwString("");
    // The registry doesn't promise a closing zero. Shorter data is followed by the zeros the
    // buffer started with; data that fills all 256 bytes loses its last byte to this one.
    value[sizeof value - 1] = 0;
    return KwString(value);
}

// The string value of a key below root ("" when the key can't be opened).
KwString ReadValueIn(HKEY root, const char* key, const char* name)
{
    HKEY opened = nullptr;
    if (RegOpenKeyA(root, key, &opened) != ERROR_SUCCESS)
        return KwString("");
    const KwString value = ReadValue(opened, name);
    RegCloseKey(opened);
    return value;
}

// Gives 0 when the key does not exist yet, so callers create it beforehand.
int SetValueIn(HKEY root, const char* key, const char* name, const char* data)
{
    HKEY opened = nullptr;
    if (RegOpenKeyA(root, key, &opened) != ERROR_SUCCESS)
        return 0;
    const int set = SetString(opened, name, data);
    RegCloseKey(opened);
    return set;
}

// Creates key below the classes root and sets its default value.
void SetClassesRootDefault(const KwString& parent, const char* name, const KwString& data)
{
    // The parent must exist by now. For parent ".PNG" and name "UndoClass" the key made here is
    // ".PNG\UndoClass", and the null name below sets its default value.
    CreateClassesRootKey(parent.data, name);
    SetClassesRootValue((parent + "\\" + name).data, nullptr, data.data);
}

} // namespace

int CreateClassesRootKey(const char* parent, const char* name)
{
    return CreateKeyIn(HKEY_CLASSES_ROOT, parent, name);
}

int CreateCurrentUserKey(const char* parent, const char* name)
{
    HKEY parentKey = nullptr;
    // Unlike the classes root version, this also makes the parent, with any missing keys on the
    // way to it. CreateKeyIn then opens it again for the child.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, parent, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &parentKey, nullptr) != ERROR_SUCCESS)
        return 0;
    RegCloseKey(parentKey);
    return CreateKeyIn(HKEY_CURRENT_USER, parent, name);
}

int SetClassesRootValue(const char* key, const char* name, const char* data)
{
    return SetValueIn(HKEY_CLASSES_ROOT, key, name, data);
}

KwString ReadClassesRootDefault(const char* key)
{
    return ReadValueIn(HKEY_CLASSES_ROOT, key, nullptr);
}

KwString ReadUserChoiceProgid(const char* key)
{
    return ReadValueIn(HKEY_CURRENT_USER, key, "Progid");
}

int SetUserChoiceProgid(const char* key, const char* data)
{
    return SetValueIn(HKEY_CURRENT_USER, key, "Progid", data);
}

// For ".PNG" the progid is "Pixmo.PNG" and the icon is images\PNG.ico in the viewer's folder.
// Returns the error of saving the earlier association, or ERROR_SUCCESS; results of the registry
// calls are not part of it.
unsigned long RegisterFileType(const char* extension, KwString installPath, KwString programDir, int windowsVersion)
{
    const KwString ext(extension);
    // Skips the dot. The test keeps an empty extension from being read beyond its closing zero.
    const KwString bare(extension + (extension[0] ? 1 : 0));
    const KwString progid = "Pixmo" + ext;
    const KwString viewerFolder = JoinPath(installPath, "Pixmo");
    const bool windows7 = windowsVersion == WINDOWS_7;
    const KwString userChoice = KwString(FileExtsKey) + "\\" + ext + "\\UserChoice";
    CreateClassesRootKey("", ext.data);

    // The earlier association is kept for the uninstaller before it is
    // replaced; where it can't be kept, it is not replaced.
    const KwString previous = windows7 ? ReadUserChoiceProgid(userChoice.data) : ReadClassesRootDefault(ext.data);
    // Adds a line such as ".PNG=Paint.Picture". With no earlier association there is nothing to
    // keep, which counts as saved.
    const unsigned long saved =
        previous != "" ? WriteText(programDir + "filelink.txt", STREAM_MODE_APPEND, ext + "=" + previous + "\r\n")
                       : ERROR_SUCCESS;
    const bool replace = saved == ERROR_SUCCESS;

    if (!windows7) {
        if (replace)
            SetClassesRootValue(ext.data, nullptr, progid.data);
        // These values describe the file type, not the program that opens it, so they are written
        // even when the earlier association stays.
        SetClassesRootValue(ext.data, "PerceivedType", "image");
        SetClassesRootValue(ext.data, "Content Type", ("image/" + bare).data);
        SetClassesRootDefault(ext, "UndoClass", "Paint.Picture");
    }
    CreateClassesRootKey(ext.data, "OpenWithProgids");
    // Here the value's name carries the progid and its data is left empty. Explorer can then offer
    // the viewer under "Open with" even where the association was not replaced.
    SetClassesRootValue((ext + "\\OpenWithProgids").data, progid.data, "");

    CreateClassesRootKey("", progid.data);
    SetClassesRootValue(progid.data, nullptr, (bare + " Image").data);
    SetClassesRootDefault(progid, "DefaultIcon", viewerFolder + "\\images\\" + bare + ".ico,0");
    SetClassesRootDefault(progid, "FriendlyTypeName", "@C:\\WINDOWS\\system32\\mspaint.exe,-59419");
    // The default value of shell names the verb used on a double click. The keys are made from the
    // outside in, since each needs its parent to exist.
    SetClassesRootDefault(progid, "shell", "Open");
    SetClassesRootDefault(progid + "\\shell", "Open", "Open with Pixmo");
    // Both parts are quoted so that paths with spaces stay whole; Explorer puts the file's path in
    // place of %1.
    SetClassesRootDefault(progid + "\\shell\\Open", "Command",
                          "\"" + viewerFolder + "\\PixmoView.exe\" \"%1\"");

    if (windows7) {
        // The extension's key comes first because UserChoice is created inside it, and
        // SetUserChoiceProgid needs UserChoice to exist.
        CreateCurrentUserKey(FileExtsKey, ext.data);
        CreateCurrentUserKey((KwString(FileExtsKey) + "\\" + ext).data, "UserChoice");
        if (replace)
            SetUserChoiceProgid(userChoice.data, progid.data);
    }
    return saved;
}

const char* const* FileTypeExtensions(int box)
{
    // WriteAssociations reads through the result without a null check, so it must stay within the
    // box numbers.
    if (box < 0 || box >= FILE_TYPE_BOX_COUNT)
        return nullptr;
    return BoxExtensions[box];
}

KwString FinishPageAddress()
{
    return KwString(PIXMO_WEB_HOST) + "setup.jsp?pd=1";
}
