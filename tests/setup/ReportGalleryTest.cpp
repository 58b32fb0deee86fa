// Every failure report of the wizard as the user sees it, in both languages:
// shown through the toolkit's message box, read back from the screen,
// answered with the mouse, and kept as a screenshot among the artefacts.
#include "SetupReports.h"
#include "SetupState.h"
#include "WizardDriver.h"
#include "KwTestFiles.h"
#include "ReportChecks.h"

#include "gui/KwComponent.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

using namespace KwSDK;
using namespace wizard;

namespace {

// Each report's name in the screenshots and the file it names there.
const struct {
    const char* name;
    const char* file;
} Reports[] = {{"", ""},
               {"copy", "C:\\Program Files\\Pixmo\\Pixmo\\PixmoView.exe"},
               {"folder", "C:\\Program Files\\Pixmo\\Pixmo\\images"},
               {"record", "C:\\Program Files\\Pixmo\\Pixmo\\install.txt"},
               {"template", "D:\\setup.reg"},
               {"registry-copy", "C:\\users\\me\\Temp\\setup_temp.reg"},
               {"registration", "C:\\Program Files\\Pixmo\\Pixmo\\PixmoShellEx.dll"},
               {"associations", "C:\\Program Files\\Pixmo\\Pixmo\\filelink.txt"}};

std::string Artifact(const std::string& name)
{
    const std::string folder = kwtest::EnvPath("KW_ARTIFACTS") + "\\wizard";
    CreateDirectoryA(kwtest::EnvPath("KW_ARTIFACTS").c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\" + name;
}

HWND WaitForOwnBox()
{
    HWND box = nullptr;
    WaitFor([&] { return (box = FindVisible(GetCurrentProcessId(), "#32770")) != nullptr; }, 10000);
    return box;
}

} // namespace

// The text, the caption and the buttons of each report, and the answer the
// box gives for the button pressed.
TEST(ReportGallery, EveryReportInBothLanguages)
{
    for (int report = REPORT_FILE_COPY; report <= REPORT_ASSOCIATIONS; ++report) {
        for (int language : {int(LANGUAGE_CHINESE), int(LANGUAGE_ENGLISH)}) {
            const bool english = language == LANGUAGE_ENGLISH;
            const std::string file = Reports[report].file;
            const std::string where = std::string(Reports[report].name) + (english ? " en" : " cn");
            const std::string reason = report == REPORT_REGISTRATION
                                           ? reports::ExitCodeReason(3, english)
                                           : reports::SystemReason(ERROR_DISK_FULL, english);
            const bool retry = reports::TextsOf(report).retry;
            std::string text, caption;
            bool buttons = false;
            std::thread watcher([&] {
                HWND box = WaitForOwnBox();
                if (!box)
                    return;
                text = MessageBoxText(box);
                caption = WindowText(box);
                buttons = (GetDlgItem(box, IDRETRY) != nullptr) == retry && (GetDlgItem(box, IDOK) != nullptr) == !retry;
                Sleep(250);
                SaveWindowShot(box, Artifact(std::string(english ? "en" : "cn") + "-report-" + Reports[report].name +
                                             ".bmp"));
                PressMessageBoxButton(box, retry ? IDRETRY : IDOK);
            });
            const int answer = KwComponent::ShowMessageBox(
                nullptr, FailureText(language, report, file.c_str(), reason.c_str()), FailureCaption(language),
                ReportOffersRetry(report) ? 5 : 0);
            watcher.join();
            EXPECT_EQ(text, reports::Expected(report, english, file, reason)) << where;
            EXPECT_EQ(caption, reports::Caption(english)) << where;
            EXPECT_TRUE(buttons) << where;
            EXPECT_EQ(answer, retry ? IDRETRY : IDOK) << where;
        }
    }
}
