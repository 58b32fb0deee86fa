#include "Setup.h"
#include "SetupState.h"
#include "SetupSteps.h"
#include "SetupSystem.h"

#include "gui/KwEdit.h"
#include "gui/KwGuage.h"
#include "gui/KwListBox.h"
#include "gui/KwTextView.h"

#include <windows.h>

using namespace KwSDK;

namespace {

const char ShellExtension[] = "\\Pixmo\\PixmoShellEx.dll";
// Explorer lets go of the library only some time after it was stopped.
const DWORD ExplorerPauseMs = 1000;
const int MessageRetryCancel = 5;
const int MessageRetry = 4;

void RegisterServer(const KwString& library, const char* options)
{
    const KwString shortPath = ShortPath(library);
    if (shortPath.length > 0)
        RunCommand(SystemFolderProgram("regsvr32.exe"), KwString(options) + QuoteArgument(shortPath));
}

} // namespace

KwString Setup::InstallFolder()
{
    return WithoutTrailingSeparators(pathEdit->GetText());
}

int Setup::OnTimer()
{
    const FILENODE* entry = SourceFileList.GetCurrent();
    if (entry) {
        if (entry->type == FILENODE_FILE)
            copyLog->AppendText(entry->name + "\r\n");
        if (!InstallEntry(*entry))
            return 1;
        progressGauge->SetValue(copiedCount);
        ++copiedCount;
        if (SourceFileList.MoveNext())
            return 1;
    }
    StopTimer();
    CreateShortcuts(InstallFolder() + "\\");
    ImportRegFile("");
    RegisterServer(InstallFolder() + ShellExtension, "/s ");
    ++page;
    ShowPage();
    return 1;
}

int Setup::InstallEntry(const FILENODE& entry)
{
    const KwString target = InstallFolder() + "\\" + entry.name;
    int asked = 0;
    for (;;) {
        const unsigned long error = CopyEntry(entry, target);
        if (error == 0)
            break;
        // The message box runs its own loop, which would go on ticking.
        StopTimer();
        asked = 1;
        const KwString text =
            CopyFailureText(CurrentLanguage, entry.type, target, SystemErrorText(error, CurrentLanguage));
        if (ShowMessageBox(this, text, CopyFailureCaption(CurrentLanguage), MessageRetryCancel) != MessageRetry) {
            CancelCopy();
            return 0;
        }
    }
    if (asked)
        StartTimer(CopyIntervalMs);
    return 1;
}

unsigned long Setup::CopyEntry(const FILENODE& entry, const KwString& target)
{
    if (entry.type == FILENODE_FOLDER)
        return CreateProductFolder(target);
    const KwString source = GetSetupDir() + GetProperty("productfold") + "\\" + entry.name;
    unsigned long error = CopyProductFile(source, target);
    if (IsFileInUse(error) && target.CompareNoCase(InstallFolder() + ShellExtension) == 0) {
        // A running Explorer holds the old library open.
        UnloadShellExtension();
        error = CopyProductFile(source, target);
    }
    return error;
}

void Setup::CancelCopy()
{
    // What was copied stays; the user may choose another folder or leave.
    page = PAGE_FOLDER;
    driveList->RemoveAllItems();
    FillDriveList();
    ShowPage();
}

void Setup::UnloadShellExtension()
{
    if (StopSessionExplorers() > 0)
        explorerStopped = 1;
    Sleep(ExplorerPauseMs);
    RegisterServer(InstallFolder() + ShellExtension, "/s /u ");
    Sleep(ExplorerPauseMs);
    if (explorerStopped)
        RestartExplorer();
}

void Setup::CreateShortcuts(KwString installDir)
{
    CreateProductShortcuts(installDir);
}

void Setup::ImportRegFile(KwString suffix)
{
    ImportRegTemplate(suffix, InstallFolder());
}
