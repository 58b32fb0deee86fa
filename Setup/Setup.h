// The wizard: one fixed 502 x 398 window holding the components of all six
// pages, showing one page at a time, and driving the install from its
// buttons and its timer.
#ifndef SETUP_SETUP_H
#define SETUP_SETUP_H

#include "gui/KwCheckBox.h"
#include "gui/KwContainer.h"

namespace KwSDK {
class KwButton;
class KwComboBox;
class KwEdit;
class KwGuage;
class KwLabel;
class KwListBox;
class KwTextView;
}
class SetupImgView;
struct FILENODE;

enum SetupPage {
    PAGE_WELCOME = 1,
    PAGE_LICENSE = 2,
    PAGE_FOLDER = 3,
    PAGE_INSTALLING = 4,
    PAGE_ASSOCIATIONS = 5,
    PAGE_FINISH = 6
};

// The copy handles one entry of the product tree per tick.
const int CopyIntervalMs = 10;

class Setup : public KwSDK::KwWindow {
public:
    Setup();
    virtual ~Setup();

    int ActionPerformed(KwSDK::KwObject* source, KwSDK::KwActionCode code, int value) override;
    int OnPaint(KwSDK::KwRect rect, KwSDK::IKwGraphics* graphics) override;
    int OnTimer() override;
    int OnClose() override;

    void HideAllPages();
    void ShowPage();
    void ApplyLanguage();

    // The install steps after the copy, on the folder of pathEdit. A
    // failure is told; 0 when the user gave up on the record and the copy
    // was cancelled.
    int CreateShortcuts(KwSDK::KwString installDir);
    void ImportRegFile(KwSDK::KwString suffix);
    void RegisterShellExtension();
    // Stops Explorer and unregisters the installed library; 1 when an
    // Explorer was stopped, for the caller to start it again.
    int UnloadShellExtension();

    // The finish: associations of the ticked boxes; a failure to keep the
    // earlier ones is told once.
    int WriteAssociations();
    // 0, or the system's error when the earlier association was kept as it was.
    unsigned long RegisterExtension(const char* extension);

    // The folder browser's choice with the product folder appended, or
    // current when nothing was chosen.
    KwSDK::KwString BrowseFolder(KwSDK::KwString current);

private:
    void AddComponent(KwSDK::KwComponent* component, int x, int y, int w, int h);
    void LoadPicture(SetupImgView* view, const char* key);
    void FillDriveList();
    void ForwardStep();
    void StartCopy();
    // 0 when the user gave up on a failed entry and the copy was cancelled.
    int InstallEntry(const FILENODE& entry);
    unsigned long CopyEntry(const FILENODE& entry, const KwSDK::KwString& target, int* explorerTried);
    void CancelCopy();
    void ConfirmExit();
    void SwitchLanguage();
    // Every message box of the wizard, one at a time.
    int Ask(KwSDK::KwString text, KwSDK::KwString caption, int type);
    // Tells a failed step (a FailureReport); 1 when the user chose Retry.
    int ReportFailure(int report, KwSDK::KwString file, KwSDK::KwString reason);
    KwSDK::KwString InstallFolder();
    // The program folder (sub_dir) with its trailing separator.
    KwSDK::KwString ProgramFolder();
    KwSDK::KwString ShellExtensionPath();

    int page;
    KwSDK::KwButton* prevButton;
    KwSDK::KwButton* nextButton;
    KwSDK::KwButton* exitButton;
    KwSDK::KwComboBox* languageBox;
    SetupImgView* picture;
    SetupImgView* banner;
    KwSDK::KwTextView* licenseView;
    KwSDK::KwRadioButton* agreeRadio;
    KwSDK::KwRadioButton* disagreeRadio;
    KwSDK::KwRadioButtonGroup licenseGroup;
    KwSDK::KwLabel* pathLabel;
    KwSDK::KwEdit* pathEdit;
    KwSDK::KwButton* browseButton;
    KwSDK::KwLabel* diskLabel;
    KwSDK::KwListBox* driveList;
    KwSDK::KwGuage* progressGauge;
    KwSDK::KwTextView* copyLog;
    KwSDK::KwLabel* associationLabel;
    KwSDK::KwCheckBox* selectAllBox;
    KwSDK::KwCheckBox* typeBoxes[16];
    int copiedCount;
    int asking;
};

#endif
