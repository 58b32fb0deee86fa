/*
 * Drives the wizard's pages from the user's clicks and carries out what is left to do once the
 * last page is confirmed. ActionPerformed hands Next to ForwardStep, which moves the shared page
 * counter first and takes it back when the install folder is not accepted. StartCopy then rewinds
 * the file list and starts the timer, whose ticks do the copying. Closing the window and pressing
 * Exit both end in ConfirmExit. The file types ticked by the user are registered after the finish
 * page, just before the program quits.
 */
#include "Setup.h"
#include "SetupReports.h"
#include "SetupState.h"
#include "SetupSteps.h"
#include "SetupSystem.h"

#include "foundation/KwFile.h"
#include "foundation/KwSystem.h"
#include "gui/KwButton.h"
#include "gui/KwComboBox.h"
#include "gui/KwEdit.h"
#include "gui/KwGuage.h"
#include "gui/KwTextView.h"

#include <windows.h>
#include <shlobj.h>

using namespace KwSDK;

namespace {

// The install-folder messages are Chinese whatever the language (GBK bytes).
const char AskCreateFolder[] = "\xB8\xC3\xC4\xBF\xC2\xBC\xB2\xBB\xB4\xE6\xD4\xDA\xA3\xAC\xCA\xC7\xB7\xF1"
                               "\xB4\xB4\xBD\xA8\xA3\xBF"; // 该目录不存在，是否创建？
// Shown both for a path that is not absolute and for a folder that could not be made.
const char CreateFailed[] = "\xB4\xB4\xBD\xA8\xB2\xBB\xB3\xC9\xB9\xA6\xA3\xAC\xC7\xEB\xD6\xD8\xD0\xC2"
                            "\xCA\xE4\xC8\xEB\xC2\xB7\xBE\xB6"; // 创建不成功，请重新输入路径
const char NoticeCaption[] = "\xCC\xE1\xCA\xBE"; // 提示

// This is an answer, while the two constants below are box types, so the equal values of MessageOk
// and MessageOkCancel have nothing to do with each other.
const int MessageOk = 1;
const int MessageOkOnly = 0;
const int MessageOkCancel = 1;
// ForwardStep reaches this number when Next is pressed on page 6. It stands for the closing work,
// not for a page to fill in.
const int PageAfterFinish = 7;

bool Is(KwObject* source, KwComponent* component)
{
    return source == static_cast<KwObject*>(component);
}

} // namespace

// A branch needs both the control and the event code to match, so other events of the same control
// do nothing. The answer is 1 in either case.
int Setup::ActionPerformed(KwObject* source, KwActionCode code, int)
{
    if (Is(source, exitButton) && code == EVENT_BUTTON_CLICKED) {
        ConfirmExit();
    } else if (Is(source, nextButton) && code == EVENT_BUTTON_CLICKED) {
        ForwardStep();
    } else if (Is(source, prevButton) && code == EVENT_BUTTON_CLICKED) {
        --page;
        ShowPage();
    } else if (Is(source, agreeRadio) && code == EVENT_RADIO_SELECTED) {
        nextButton->Enable();
    } else if (Is(source, disagreeRadio) && code == EVENT_RADIO_SELECTED) {
        nextButton->Disable();
    } else if (Is(source, browseButton) && code == EVENT_BUTTON_CLICKED) {
        pathEdit->SetText(BrowseFolder(pathEdit->GetText()));
    } else if (Is(source, languageBox) && code == EVENT_COMBO_CHANGED) {
        SwitchLanguage();
    } else if (Is(source, selectAllBox) && code == EVENT_CHECKBOX_TOGGLED) {
        // The type boxes take over the new state of this box, so clearing it clears them too,
        // including those ticked one by one.
        const int checked = selectAllBox->IsChecked() ? 1 : 0;
        for (KwCheckBox* box : typeBoxes)
            box->SetChecked(checked);
    }
    return 1;
}

void Setup::ConfirmExit()
{
    // The copy holds still while the user decides: behind the question it
    // would go on, even finish and turn the page.
    const bool copying = page == PAGE_INSTALLING;
    if (copying)
        StopTimer();
    if (Ask(GetProperty("strexit"), GetProperty("strwarring"), MessageOkCancel) == MessageOk) {
        Quit();
        return;
    }
    // The timer runs again only if it was stopped above. The list position was not touched, so
    // copying goes on with the entry that was next.
    if (copying)
        StartTimer(CopyIntervalMs);
}

// Returns 0 in every case; the program ends through Quit in ConfirmExit. The asking counter is
// raised by Ask while a message box is open, which keeps a second question from appearing on top
// of the first.
int Setup::OnClose()
{
    // A close request is the exit button's: asked while it is offered,
    // refused once the copy is done and the install must be finished, and
    // ignored while another question is open.
    if (!asking && page >= PAGE_WELCOME && page <= PAGE_INSTALLING)
        ConfirmExit();
    return 0;
}

void Setup::ForwardStep()
{
    // The page is counted up before the checks, so each way out that refuses the folder has to
    // count it down again.
    ++page;
    if (page == PAGE_INSTALLING) {
        // A relative folder would be taken from wherever the installer runs.
        if (!IsAbsoluteFolder(pathEdit->GetText())) {
            Ask(CreateFailed, NoticeCaption, MessageOkOnly);
            --page;
            return;
        }
        // InstallFolder drops trailing separators, so the folder tested here is the same one the
        // copy will use.
        KwFile folder(InstallFolder());
        if (folder.IsDirectory()) {
            StartCopy();
            return;
        }
        if (Ask(AskCreateFolder, NoticeCaption, MessageOkCancel) == MessageOk) {
            if (folder.Mkdir()) {
                StartCopy();
                return;
            }
            Ask(CreateFailed, NoticeCaption, MessageOkOnly);
        }
        // The folder page stays as it is, for the user to correct the path.
        --page;
        return;
    }
    if (page == PageAfterFinish) {
        // This reads the check boxes and the folder field and may show a message, so it comes
        // before Quit.
        WriteAssociations();
        OpenUrl(FinishPageAddress());
        Quit();
    }
    ShowPage();
}

void Setup::StartCopy()
{
    // A copy cancelled earlier starts again from the first entry.
    copiedCount = 0;
    copyLog->Clear();
    // The gauge starts at 0 and the counter then moves to 1, the value OnTimer shows after the
    // first entry. Three entries give 0, 1, 2, 3.
    progressGauge->SetValue(copiedCount);
    ++copiedCount;
    if (SourceFileList.GetCount() > 0)
        SourceFileList.MoveFirst();
    KwFile folder(InstallFolder());
    folder.Mkdir();
    StartTimer(CopyIntervalMs);
    ShowPage();
}

void Setup::SwitchLanguage()
{
    // The index is used directly as the language constant, so the box must list its languages in
    // the order of those constants. For an index that is neither of the two, the properties stay
    // as they were.
    CurrentLanguage = languageBox->GetSelectedIndex();
    if (CurrentLanguage == LANGUAGE_CHINESE)
        CurrentProperties = &PropertiesCn;
    else if (CurrentLanguage == LANGUAGE_ENGLISH)
        CurrentProperties = &PropertiesEn;
    ApplyLanguage();
}

// Returns the picked folder with the product's folder name added, or the current text if the user
// cancels. With a product folder of "App", picking "D:\Tools" gives "D:\Tools\App" and picking
// "D:\" gives "D:\App".
KwString Setup::BrowseFolder(KwString current)
{
    KwNativeHandles handles;
    if (!GetNativeHandles(&handles))
        return KwString();
    char displayName[MAX_PATH] = {};
    // The dialog gets a pointer into this string, so it has to live until SHBrowseForFolderA
    // returns.
    const KwString title = GetProperty("strselfold");
    BROWSEINFOA info = {};
    info.hwndOwner = handles.window;
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName;
    info.lpszTitle = title.data;
    // Limits the choice to file system folders, because a virtual folder has no path to install
    // to.
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN;
    info.lpfn = nullptr;
    info.lParam = 0;
    KwString result = current;
    LPITEMIDLIST item = SHBrowseForFolderA(&info);
    if (item) {
        char path[MAX_PATH] = {};
        if (SHGetPathFromIDListA(item, path))
            result = JoinPath(path, GetProperty("productfold"));
        // The shell allocated the item list and leaves it to the caller to free, whether or not it
        // could be turned into a path.
        CoTaskMemFree(item);
    }
    return result;
}

int Setup::WriteAssociations()
{
    // Keeps the first error. The remaining extensions are still registered, and the user gets one
    // message at the end instead of one for each extension.
    unsigned long failed = 0;
    for (int box = 0; box < FILE_TYPE_BOX_COUNT; ++box) {
        if (!typeBoxes[box]->IsChecked())
            continue;
        for (const char* const* extension = FileTypeExtensions(box); *extension; ++extension) {
            const unsigned long error = RegisterExtension(*extension);
            if (failed == 0)
                failed = error;
        }
    }
    if (failed != 0)
        ReportFailure(REPORT_ASSOCIATIONS, ProgramFolder() + "filelink.txt", SystemErrorText(failed, CurrentLanguage));
    return 1;
}

// The result tells whether the earlier association could be saved. ProgramFolder ends with a
// separator, which RegisterFileType relies on when it appends the file name.
unsigned long Setup::RegisterExtension(const char* extension)
{
    return RegisterFileType(extension, InstallFolder(), ProgramFolder(), GetWindowsVersion());
}
