#include "Setup.h"
#include "SetupReports.h"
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

const char ShellExtension[] = "Pixmo\\PixmoShellEx.dll";
// Explorer lets go of the library only some time after it was stopped.
const DWORD ExplorerPauseMs = 1000;
// A registration that has not ended by then is told as failed.
const unsigned long RegistrationWaitMs = 30000;
const int MessageOkOnly = 0;
const int MessageRetryCancel = 5;
const int MessageRetry = 4;

// Runs the registration tool on an installed library and waits for it: a
// ProcessOutcome, or 0 when there is no such library to register.
int RegisterServer(const KwString& library, const char* options, unsigned long* result)
{
    if (GetFileAttributesA(library.data) == INVALID_FILE_ATTRIBUTES)
        return 0;
    KwString path = ShortPath(library);
    if (path.length == 0)
        path = library;
    return RunAndWait(SystemFolderProgram("regsvr32.exe"), KwString(options) + QuoteArgument(path),
                      RegistrationWaitMs, result);
}

} // namespace

KwString Setup::InstallFolder()
{
    return WithoutTrailingSeparators(pathEdit->GetText());
}

KwString Setup::ProgramFolder()
{
    return WithSeparator(JoinPath(InstallFolder(), GetProperty("sub_dir")));
}

KwString Setup::ShellExtensionPath()
{
    return JoinPath(InstallFolder(), ShellExtension);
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
    if (!CreateShortcuts(WithSeparator(InstallFolder())))
        return 1;
    ImportRegFile("");
    RegisterShellExtension();
    ++page;
    ShowPage();
    return 1;
}

int Setup::Ask(KwString text, KwString caption, int type)
{
    ++asking;
    const int answer = ShowMessageBox(this, text, caption, type);
    --asking;
    return answer;
}

int Setup::ReportFailure(int report, KwString file, KwString reason)
{
    const int retry = ReportOffersRetry(report);
    const int answer = Ask(FailureText(CurrentLanguage, report, file, reason), FailureCaption(CurrentLanguage),
                           retry ? MessageRetryCancel : MessageOkOnly);
    return retry && answer == MessageRetry;
}

int Setup::InstallEntry(const FILENODE& entry)
{
    const KwString target = JoinPath(InstallFolder(), entry.name);
    int explorerTried = 0;
    int asked = 0;
    for (;;) {
        const unsigned long error = CopyEntry(entry, target, &explorerTried);
        if (error == 0)
            break;
        // The message box runs its own loop, which would go on ticking.
        StopTimer();
        asked = 1;
        const int report = entry.type == FILENODE_FOLDER ? REPORT_FOLDER_CREATION : REPORT_FILE_COPY;
        if (!ReportFailure(report, target, SystemErrorText(error, CurrentLanguage))) {
            CancelCopy();
            return 0;
        }
    }
    if (asked)
        StartTimer(CopyIntervalMs);
    return 1;
}

unsigned long Setup::CopyEntry(const FILENODE& entry, const KwString& target, int* explorerTried)
{
    if (entry.type == FILENODE_FOLDER)
        return CreateProductFolder(target);
    // From the folder the start-up listed, whatever the language is now.
    const KwString source = JoinPath(GetSourceFolder(), entry.name);
    unsigned long error = CopyProductFile(source, target);
    if (IsFileInUse(error) && !*explorerTried && target.CompareNoCase(ShellExtensionPath()) == 0) {
        // A running Explorer holds the old library open. Explorer is stopped
        // once for the entry, and started again only after the copy: before
        // it, it could load the old library again.
        *explorerTried = 1;
        const int stopped = UnloadShellExtension();
        error = CopyProductFile(source, target);
        if (stopped)
            RestartExplorer();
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

int Setup::UnloadShellExtension()
{
    const int stopped = StopSessionExplorers() > 0;
    Sleep(ExplorerPauseMs);
    unsigned long result = 0;
    RegisterServer(ShellExtensionPath(), "/s /u ", &result);
    return stopped;
}

int Setup::CreateShortcuts(KwString installDir)
{
    const ProductShortcuts links = CreateProductShortcuts(installDir);
    for (;;) {
        const unsigned long error = WriteInstallRecord(links.record, installDir, links.uninstallLink, links.startLink,
                                                       links.menuSubFolder, links.menuFolder, links.desktopLink);
        if (error == 0)
            return 1;
        if (!ReportFailure(REPORT_INSTALL_RECORD, links.record, SystemErrorText(error, CurrentLanguage))) {
            CancelCopy();
            return 0;
        }
    }
}

void Setup::ImportRegFile(KwString suffix)
{
    int report = REPORT_REGISTRY_COPY;
    KwString file;
    const unsigned long error = ImportRegTemplate(suffix, InstallFolder(), &report, &file);
    if (error != 0)
        ReportFailure(report, file, SystemErrorText(error, CurrentLanguage));
}

void Setup::RegisterShellExtension()
{
    const KwString library = ShellExtensionPath();
    unsigned long result = 0;
    const int outcome = RegisterServer(library, "/s ", &result);
    if (outcome != 0 && (outcome != PROCESS_ENDED || result != 0))
        ReportFailure(REPORT_REGISTRATION, library,
                      RegistrationReason(CurrentLanguage, outcome, result, RegistrationWaitMs));
}
