#include "Setup.h"
#include "SetupState.h"
#include "SetupSteps.h"
#include "SetupSystem.h"

#include "gui/KwEdit.h"
#include "gui/KwGuage.h"
#include "gui/KwTextView.h"

#include <windows.h>
#include <direct.h>

using namespace KwSDK;

namespace {

const char ShellExtension[] = "\\Pixmo\\PixmoShellEx.dll";
// Explorer lets go of the library only some time after it was stopped.
const DWORD ExplorerPauseMs = 1000;

void RegisterServer(const KwString& library, const char* options)
{
    const KwString shortPath = ShortPath(library);
    if (shortPath.length > 0)
        RunCommand(SystemFolderProgram("regsvr32.exe"), KwString(options) + QuoteArgument(shortPath));
}

} // namespace

KwString Setup::InstallFolder()
{
    return pathEdit->GetText();
}

int Setup::OnTimer()
{
    KwString source = GetSetupDir() + GetProperty("productfold") + "\\";
    KwString target = InstallFolder() + "\\";
    const FILENODE* entry = SourceFileList.GetCurrent();
    if (entry) {
        source = source + entry->name;
        target = target + entry->name;
        if (entry->type == FILENODE_FILE) {
            copyLog->AppendText(entry->name + "\r\n");
            if (!CopyFileA(source.data, target.data, FALSE) &&
                target.CompareNoCase(InstallFolder() + ShellExtension) == 0) {
                // A running Explorer holds the old library open.
                UnloadShellExtension();
                CopyFileA(source.data, target.data, FALSE);
            }
        } else if (entry->type == FILENODE_FOLDER) {
            _mkdir(target.data);
        }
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
