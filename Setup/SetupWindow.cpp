/*
 * Builds the wizard's one window and turns it into whichever page the field `page` names. The
 * constructor makes the controls of all the pages once, many of them on top of each other, and
 * ShowPage then hides them and shows the ones the current page needs. OnPaint draws that page's
 * separator lines and frames from the same field, and ApplyLanguage reads the texts again when the
 * language changes. The three functions each switch on `page`, so a new page needs a case in all
 * of them. Labels shared by two pages get their text again on each entry.
 */
#include "Setup.h"
#include "SetupImgView.h"
#include "SetupState.h"
#include "SetupSteps.h"

#include "codecs/KwImgFileSrc.h"
#include "foundation/KwFile.h"
#include "foundation/KwSystem.h"
#include "gui/KwButton.h"
#include "gui/KwComboBox.h"
#include "gui/KwEdit.h"
#include "gui/KwGuage.h"
#include "gui/KwLabel.h"
#include "gui/KwListBox.h"
#include "gui/KwTextView.h"

using namespace KwSDK;

namespace {

// Used for centring and for the window's own size. The controls below have fixed coordinates, so a
// change here does not move them.
const int WindowWidth = 502;
const int WindowHeight = 398;
const int FrameSunken = 1;
const int FrameEtched = 4;

// The two entries of the language box, in the order of SetupLanguage.
const char ChineseEntry[] = "\xD6\xD0\xCE\xC4\xBC\xF2\xCC\xE5"; // 中文简体 in GBK
const char EnglishEntry[] = "English";

// The file-type boxes in the order they are made, with the field each fills.
struct TypeBoxPlace {
    const char* label;
    // Index into typeBoxes, which differs from the row number: the sixth row fills slot 2.
    // HideAllPages and ShowPage use every slot of the array, so each slot needs exactly one row
    // here.
    int field;
    int x, y, w;
    int ticked;
};
const TypeBoxPlace TypeBoxPlaces[] = {
    {"JPEG Images", 0, 30, 130, 100, 0},
    {"PNG Images", 1, 30, 160, 100, 0},
    {"BMP Images", 3, 30, 190, 100, 0},
    {"GIF Images", 4, 30, 220, 100, 0},
    {"WMF Images", 15, 30, 250, 100, 0},
    {"JPEG2000 Images", 2, 30, 280, 150, 1},
    {"PCX Images", 5, 200, 130, 100, 0},
    {"PGX Images", 6, 200, 160, 100, 0},
    {"RAS Images", 7, 200, 190, 100, 0},
    {"TGA Images", 8, 200, 250, 100, 0},
    {"TIFF Images", 9, 200, 220, 100, 0},
    {"JPEG2000 Complete Images", 10, 200, 280, 200, 1},
    {"PPM Images", 11, 370, 130, 100, 0},
    {"PGM Images", 12, 370, 160, 100, 0},
    {"PBM Images", 13, 370, 190, 100, 0},
    {"ICO Images", 14, 370, 220, 100, 0},
};

} // namespace

Setup::Setup()
    : page(PAGE_WELCOME), copiedCount(0), asking(0)
{
    SetStyle(STYLE_CLIPPED);
    Set3DLook(0);
    SetTitle(GetProperty("caption"));
    const KwSize screen = GetScreenSize();
    // Centres the window: on a 1024 x 768 screen it starts at (1024 - 502) / 2 = 261 and (768 -
    // 398) / 2 = 185.
    SetLocation((screen.width - WindowWidth) / 2, (screen.height - WindowHeight) / 2, 0);
    SetSize(WindowWidth, WindowHeight, 1);
    KwFont* font = KwFont::Create(GetProperty("font"), GetPropertyInt("size"));
    SetFont(font);

    prevButton = new KwButton();
    prevButton->SetText(GetProperty("prev"));
    AddComponent(prevButton, 168, 325, 100, 30);
    nextButton = new KwButton();
    nextButton->SetText(GetProperty("next"));
    AddComponent(nextButton, 278, 325, 100, 30);
    exitButton = new KwButton();
    exitButton->SetText(GetProperty("exit"));
    AddComponent(exitButton, 388, 325, 100, 30);

    // Like the three buttons, the language box is left out of HideAllPages and so stays on view on
    // every page.
    languageBox = new KwComboBox();
    languageBox->SetLocation(10, 330, 1);
    languageBox->SetSize(100, 22, 1);
    languageBox->SetEditable(0);
    Add(languageBox);
    languageBox->SetVisibleRows(2);
    languageBox->AddItem(ChineseEntry);
    languageBox->AddItem(EnglishEntry);
    // Selection goes by index, which equals the SetupLanguage value only while the two entries are
    // added in that order. ApplyLanguage compares the selected index with the same constants.
    languageBox->Select(LANGUAGE_CHINESE);

    // The picture and the banner share the top left corner, and a page shows one or the other.
    // Their heights of 312 and 58 end just above the lines OnPaint draws at y 315 and y 60.
    picture = new SetupImgView();
    picture->SetLocation(0, 0, 1);
    picture->SetSize(498, 312, 1);
    LoadPicture(picture, "logo");
    Add(picture);
    banner = new SetupImgView();
    banner->SetLocation(0, 0, 1);
    banner->SetSize(498, 58, 1);
    LoadPicture(banner, "logo2");
    Add(banner);

    licenseView = new KwTextView();
    licenseView->SetLocation(10, 65, 1);
    licenseView->SetSize(476, 200, 1);
    licenseView->SetFont(font);
    Add(licenseView);
    licenseView->AppendText(LoadLicenseText());

    agreeRadio = new KwRadioButton(GetProperty("agree"));
    AddComponent(agreeRadio, 10, 265, 488, 25);
    disagreeRadio = new KwRadioButton(GetProperty("disagree"));
    AddComponent(disagreeRadio, 10, 290, 488, 25);
    // Starting on "disagree" makes ShowPage open the licence page with the forward button
    // disabled.
    disagreeRadio->SetChecked(1);
    licenseGroup.Add(agreeRadio);
    licenseGroup.Add(disagreeRadio);

    pathLabel = new KwLabel(GetProperty("setuppath"), LABEL_ALIGN_LEFT);
    AddComponent(pathLabel, 10, 70, 200, 20);
    // Stays empty when the program-files folder is unknown, and the edit field then starts blank.
    // Otherwise "C:\Program Files" and a productfold of "Viewer" give "C:\Program Files\Viewer".
    KwString defaultFolder = "";
    KwFile* programFiles = KwFile::GetProgramFilesDirectory();
    if (programFiles) {
        defaultFolder = programFiles->GetPath() + "\\" + GetProperty("productfold");
        programFiles->Release();
    }
    pathEdit = new KwEdit();
    pathEdit->SetText(defaultFolder);
    AddComponent(pathEdit, 10, 90, 400, 25);
    pathEdit->SetText(defaultFolder);
    browseButton = new KwButton();
    browseButton->SetText(GetProperty("brows"));
    AddComponent(browseButton, 415, 89, 70, 27);
    diskLabel = new KwLabel(GetProperty("disk"), LABEL_ALIGN_LEFT);
    AddComponent(diskLabel, 20, 127, 52, 17);
    driveList = new KwListBox();
    AddComponent(driveList, 17, 145, 461, 152);
    FillDriveList();

    progressGauge = new KwGuage();
    AddComponent(progressGauge, 10, 92, 475, 20);
    // Full scale is the number of files in the list, not their bytes, so a large file counts as
    // much as a small one.
    progressGauge->SetMaximum(SourceFileList.GetCount());
    copyLog = new KwTextView();
    copyLog->SetLocation(17, 145, 1);
    copyLog->SetSize(461, 152, 1);
    copyLog->SetFont(font);
    Add(copyLog);

    associationLabel = new KwLabel(" " + GetProperty("strlinklist"), LABEL_ALIGN_LEFT);
    AddComponent(associationLabel, 20, 98, 65, 20);
    // Wider than the window's remaining width: its right part is clipped.
    selectAllBox = new KwCheckBox(GetProperty("strallselect"));
    AddComponent(selectAllBox, 420, 80, 200, 20);
    for (const TypeBoxPlace& place : TypeBoxPlaces) {
        KwCheckBox* box = new KwCheckBox(place.label);
        // Filed under the row's field rather than the loop position, so code that reads typeBoxes
        // does not depend on the table's order.
        typeBoxes[place.field] = box;
        AddComponent(box, place.x, place.y, place.w, 20);
        if (place.ticked)
            box->SetChecked(1);
    }

    // Gives up the constructor's own reference, which is why it comes after the last SetFont call.
    if (font)
        font->Release();
    // Has to come last: it hides and shows controls through their pointers, so they must all exist
    // by now.
    ShowPage();
}

Setup::~Setup() {}

void Setup::AddComponent(KwComponent* component, int x, int y, int w, int h)
{
    component->SetLocation(x, y, 1);
    component->SetSize(w, h, 1);
    Add(component);
}

// The property's value is joined to the setup folder as it stands, so the separator has to come
// from one of the two. If the file can't be set, the view is still given a null image and does not
// keep its former one. The local reference is dropped once the view has been handed the image.
void Setup::LoadPicture(SetupImgView* view, const char* key)
{
    KwImgFileSrc source;
    KwImage* image = nullptr;
    if (source.SetFile(GetSetupDir() + GetProperty(key)))
        image = source.GetImage();
    view->SetImage(image);
    if (image)
        image->Release();
}

// Appends rows without clearing the list, so a refill must empty it first, as ApplyLanguage does.
// With no fixed drives the list is left as it is; the early return also keeps the loop from
// reading a current item that does not exist.
void Setup::FillDriveList()
{
    TKwList<LOGICDRIVERS> drives;
    EnumerateFixedDrives(&drives);
    const KwString format = GetProperty("diskinfo");
    if (!drives.MoveFirst())
        return;
    do {
        driveList->AddItem(FormatDriveRow(format, *drives.GetCurrent()));
    } while (drives.MoveNext());
}

// A control added for a page must be listed here too, or it will stay visible on the pages that
// follow.
void Setup::HideAllPages()
{
    picture->Hide();
    banner->Hide();
    licenseView->Hide();
    agreeRadio->Hide();
    disagreeRadio->Hide();
    pathLabel->Hide();
    pathEdit->Hide();
    browseButton->Hide();
    diskLabel->Hide();
    driveList->Hide();
    progressGauge->Hide();
    copyLog->Hide();
    associationLabel->Hide();
    selectAllBox->Hide();
    for (KwCheckBox* box : typeBoxes)
        box->Hide();
}

// Call this after changing `page`. Button states and shared labels carry over from the page
// before, so a case has to set whatever an earlier page may have left different.
void Setup::ShowPage()
{
    HideAllPages();
    switch (page) {
    case PAGE_WELCOME:
        picture->Show(1);
        prevButton->Disable();
        nextButton->Enable();
        nextButton->SetText(GetProperty("next"));
        break;
    case PAGE_LICENSE:
        banner->Show(1);
        licenseView->Show(1);
        agreeRadio->Show(1);
        disagreeRadio->Show(1);
        banner->SetTitles(GetProperty("strlicense"), GetProperty("strlicensespec"));
        prevButton->Enable();
        // Follows the radio button's present state, so a user who agreed and comes back to this
        // page can go forward at once.
        if (agreeRadio->IsChecked())
            nextButton->Enable();
        else
            nextButton->Disable();
        nextButton->SetText(GetProperty("next"));
        break;
    case PAGE_FOLDER:
        banner->Show(1);
        pathLabel->Show(1);
        pathEdit->Show(1);
        browseButton->Show(1);
        diskLabel->Show(1);
        driveList->Show(1);
        banner->SetTitles(GetProperty("strfold"), GetProperty("strfoldspec"));
        prevButton->Enable();
        // Back from a cancelled copy, the labels and the forward button
        // are still the installing page's.
        nextButton->Enable();
        nextButton->SetText(GetProperty("install"));
        pathLabel->SetText(GetProperty("setuppath"));
        diskLabel->SetText(GetProperty("disk"));
        break;
    // Reuses the folder page's two labels with other texts. The gauge lies where the path field
    // was, and the log takes the drive list's exact rectangle, so those controls must be hidden
    // first.
    case PAGE_INSTALLING:
        banner->Show(1);
        pathLabel->Show(1);
        diskLabel->Show(1);
        progressGauge->Show(1);
        copyLog->Show(1);
        banner->SetTitles(GetProperty("strinstall"), GetProperty("strinstallspec"));
        prevButton->Disable();
        nextButton->Disable();
        pathLabel->SetText(GetProperty("strguage"));
        diskLabel->SetText(GetProperty("strshowfile"));
        break;
    case PAGE_ASSOCIATIONS:
        // The etched frame moves from y 135 to y 105 here, so the window has to be painted again
        // for OnPaint to replace the old one.
        Invalidate();
        associationLabel->Show(1);
        banner->Show(1);
        selectAllBox->Show(1);
        for (KwCheckBox* box : typeBoxes)
            box->Show(1);
        banner->SetTitles(GetProperty("strlinkfile"), GetProperty("strlinkfilespec"));
        prevButton->Disable();
        nextButton->Enable();
        nextButton->SetText(GetProperty("next"));
        // No case in this function enables the exit button again, so it stays disabled on later
        // page changes made through here.
        exitButton->Disable();
        break;
    case PAGE_FINISH:
        Invalidate();
        picture->Show(1);
        prevButton->Enable();
        prevButton->SetText(GetProperty("prev"));
        nextButton->Enable();
        nextButton->SetText(GetProperty("strfinishbtn"));
        exitButton->Disable();
        LoadPicture(picture, "logo3");
        break;
    default:
        break;
    }
}

// The base class paints first so that the lines end up on top. The line at y 315 parts the page
// from the buttons at y 325, and the one at y 60 closes the banner. The etched frames pass behind
// a label on their top edge, like a group box: the frame at y 135 crosses diskLabel, which spans y
// 127 to 144.
int Setup::OnPaint(KwRect rect, IKwGraphics* g)
{
    KwWindow::OnPaint(rect, g);
    if (!g)
        return 1;
    g->SetTransparent(1);
    switch (page) {
    case PAGE_WELCOME:
    case PAGE_FINISH:
        g->Draw3DFrame(2, 315, 492, 2, FrameSunken);
        break;
    case PAGE_LICENSE:
        g->Draw3DFrame(2, 60, 492, 2, FrameSunken);
        g->Draw3DFrame(2, 315, 492, 2, FrameSunken);
        break;
    case PAGE_FOLDER:
    case PAGE_INSTALLING:
        g->Draw3DFrame(2, 60, 492, 2, FrameSunken);
        g->Draw3DFrame(10, 135, 475, 170, FrameEtched);
        g->Draw3DFrame(2, 315, 492, 2, FrameSunken);
        break;
    case PAGE_ASSOCIATIONS:
        g->Draw3DFrame(2, 60, 492, 2, FrameSunken);
        g->Draw3DFrame(10, 105, 475, 200, FrameEtched);
        g->Draw3DFrame(2, 315, 492, 2, FrameSunken);
        break;
    default:
        break;
    }
    return 1;
}

// The properties must already be those of the new language, because this only reads them. Texts
// common to the pages are set first and the current page's own follow, so the order matters: on
// the installing page pathLabel briefly gets "setuppath" and then "strguage". Banner titles are
// set for the current page alone, since ShowPage sets them on entry to the others.
void Setup::ApplyLanguage()
{
    SetTitle(GetProperty("caption"));
    prevButton->SetText(GetProperty("prev"));
    exitButton->SetText(GetProperty("exit"));
    nextButton->SetText(GetProperty("next"));
    licenseView->Clear();
    licenseView->AppendText(LoadLicenseText());
    agreeRadio->SetText(GetProperty("agree"));
    disagreeRadio->SetText(GetProperty("disagree"));
    browseButton->SetText(GetProperty("brows"));
    const int language = languageBox->GetSelectedIndex();
    // The label's width is fitted to its text: 52 for Chinese, as in the constructor, and 73 for
    // English. Any other index keeps the present width.
    if (language == LANGUAGE_CHINESE)
        diskLabel->SetSize(52, 17, 1);
    else if (language == LANGUAGE_ENGLISH)
        diskLabel->SetSize(73, 17, 1);
    // The rows were formatted with the former language's "diskinfo" text, so they are built anew.
    driveList->RemoveAllItems();
    FillDriveList();
    pathLabel->SetText(GetProperty("setuppath"));
    diskLabel->SetText(GetProperty("disk"));
    associationLabel->SetText(GetProperty("strlinklist"));
    selectAllBox->SetText(GetProperty("strallselect"));
    switch (page) {
    case PAGE_WELCOME:
        // The picture's file name is itself a property and may differ by language, so the image is
        // loaded again and repainted while it is on view.
        LoadPicture(picture, "logo");
        picture->Repaint();
        break;
    case PAGE_LICENSE:
        banner->SetTitles(GetProperty("strlicense"), GetProperty("strlicensespec"));
        nextButton->SetText(GetProperty("next"));
        break;
    case PAGE_FOLDER:
        banner->SetTitles(GetProperty("strfold"), GetProperty("strfoldspec"));
        pathLabel->SetText(GetProperty("setuppath"));
        diskLabel->SetText(GetProperty("disk"));
        nextButton->SetText(GetProperty("install"));
        break;
    case PAGE_INSTALLING:
        banner->SetTitles(GetProperty("strinstall"), GetProperty("strinstallspec"));
        pathLabel->SetText(GetProperty("strguage"));
        diskLabel->SetText(GetProperty("strshowfile"));
        break;
    case PAGE_ASSOCIATIONS:
        banner->SetTitles(GetProperty("strlinkfile"), GetProperty("strlinkfilespec"));
        nextButton->SetText(GetProperty("next"));
        break;
    case PAGE_FINISH:
        LoadPicture(picture, "logo3");
        picture->Repaint();
        prevButton->SetText(GetProperty("prev"));
        nextButton->SetText(GetProperty("strfinishbtn"));
        break;
    default:
        break;
    }
}
