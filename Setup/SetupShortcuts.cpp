/*
 * Makes the start menu folders and shell links for an install, and writes the text file that lists
 * what was installed. CreateProductShortcuts derives the paths from installDir and the current
 * language's properties, and returns them in the form WriteInstallRecord takes. It also makes the
 * folder that holds the record, so it has to run first. WriteInstallRecord adds the product tree
 * from the shared SourceFileList, which start-up must have filled.
 */
#include "SetupSteps.h"
#include "SetupState.h"

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <direct.h>

using namespace KwSDK;

namespace {

KwString SpecialFolder(int id)
{
    // Larger than the MAX_PATH characters SHGetPathFromIDListA may write, since that call is given
    // no buffer size.
    char path[300] = {};
    LPITEMIDLIST item = nullptr;
    if (SHGetSpecialFolderLocation(nullptr, id, &item) != S_OK || !item)
        return KwString();
    const BOOL converted = SHGetPathFromIDListA(item, path);
    // The shell allocated the item list, so it is freed here whether or not the conversion worked.
    CoTaskMemFree(item);
    return converted ? KwString(path) : KwString();
}

// The path without its last four characters (the program's ".exe").
KwString WithoutExtension(const KwString& path)
{
    // At length 4 the end index below would be -1, which Substring takes as "up to the end".
    if (path.length <= 4)
        return KwString();
    // The end index is inclusive: "app.exe" has 7 characters, so 0 to 2 gives "app".
    return path.Substring(0, path.length - 5);
}

void AddLine(KwString* text, const KwString& line)
{
    // An empty string still produces its line, so the lines after it keep their places in the
    // record.
    text->Append(line.data ? line.data : "");
    text->Append("\r\n");
}

// The first length(prefix) bytes of name equal prefix, ASCII letters without case.
bool StartsWithNoCase(const KwString& name, const KwString& prefix)
{
    // Checked first because Assign below takes prefix.length bytes from name.
    if (name.length < prefix.length)
        return false;
    KwString head;
    head.Assign(name.data, prefix.length);
    return prefix.length == 0 || head.CompareNoCase(prefix) == 0;
}

} // namespace

void CreateShellLink(KwString target, KwString link, KwString description, KwString icon)
{
    IShellLinkA* shellLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&shellLink))))
        return;
    shellLink->SetPath(target.data);
    shellLink->SetDescription(description.data);
    shellLink->SetIconLocation(icon.data, 0);
    // The program gets its own path; quoted, since the install folder may hold blanks.
    shellLink->SetArguments(("\"" + target + "\"").data);
    shellLink->SetShowCmd(SW_SHOW);
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        const wchar_t* wide = link.ToWide();
        if (wide)
            file->Save(wide, TRUE);
        // QueryInterface added a reference of its own, released separately from shellLink's.
        file->Release();
    }
    shellLink->Release();
}

unsigned long WriteInstallRecord(KwString record, KwString installDir, KwString uninstallLink, KwString startLink,
                                 KwString menuSubFolder, KwString menuFolder, KwString desktopLink)
{
    // Order matters: six fixed lines, then the product entries, then the registry key as the last
    // line. installDir gets no line; it only prefixes the entries.
    KwString text;
    for (const KwString* line : {&record, &uninstallLink, &startLink, &menuSubFolder, &menuFolder, &desktopLink})
        AddLine(&text, *line);
    // Last to first: what a folder holds is listed before the folder.
    const KwString programFolder = GetProperty("sub_dir");
    // The list is pre-order, so "app", "app\bin", "app\bin\x.dll" is written from x.dll back to
    // "app". An empty list adds no lines.
    if (SourceFileList.MoveLast()) {
        do {
            const FILENODE* node = SourceFileList.GetCurrent();
            if (StartsWithNoCase(node->name, programFolder))
                AddLine(&text, installDir + node->name);
        } while (SourceFileList.MovePrev());
        // The list's position is shared state; it goes back to the first entry instead of staying
        // where the backward walk ended.
        SourceFileList.MoveFirst();
    }
    AddLine(&text, GetProperty("uninstall_regkey"));
    const unsigned long error = WriteText(record, STREAM_MODE_WRITE, text);
    if (error != ERROR_SUCCESS)
        DeleteFileA(record.data);
    return error;
}

ProductShortcuts CreateProductShortcuts(KwString installDir)
{
    const KwString programs = SpecialFolder(CSIDL_PROGRAMS);
    const KwString desktop = SpecialFolder(CSIDL_DESKTOPDIRECTORY);
    const KwString sub = GetProperty("sub_dir");
    ProductShortcuts links;
    links.menuFolder = programs + "\\" + GetProperty("productfold");
    links.menuSubFolder = links.menuFolder + "\\" + sub;
    // The outer folder comes first because _mkdir makes one level only. Results are ignored, so a
    // folder that already exists does no harm.
    _mkdir(links.menuFolder.data);
    _mkdir(links.menuSubFolder.data);

    // installDir ends with the separator; the paths below are P + "\" + S + ...
    const KwString program = installDir + sub + "\\";
    // The record's folder, also where the product tree put nothing into it.
    _mkdir((installDir + sub).data);
    const KwString startTarget = program + GetProperty("start_app");
    const KwString startIcon = program + GetProperty("start_app_ico");
    // With sub_dir "App" and start_app "view.exe", the target is installDir + "App\view.exe" and
    // this link ends in "\App\view.lnk".
    links.startLink = WithoutExtension(links.menuSubFolder + "\\" + GetProperty("start_app")) + ".lnk";
    const KwString uninstallTarget = program + GetProperty("uninstall_app");
    const KwString uninstallIcon = program + GetProperty("uninstall_app_ico");
    links.uninstallLink = WithoutExtension(links.menuSubFolder + "\\" + GetProperty("uninstall_app")) + ".lnk";
    links.desktopLink = WithoutExtension(desktop + "\\" + GetProperty("start_app")) + ".lnk";
    links.record = program + "install.txt";

    // The links are saved into the menu folders, so these calls must stay below the _mkdir calls.
    CreateShellLink(startTarget, links.startLink, GetProperty("start_app_desc"), startIcon);
    CreateShellLink(uninstallTarget, links.uninstallLink, GetProperty("uninstall_app_desc"), uninstallIcon);
    CreateShellLink(startTarget, links.desktopLink, GetProperty("start_app_desc"), startIcon);
    return links;
}
