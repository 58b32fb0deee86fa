// Speed of the installer as a user meets it, under the same Wine as a peer:
// the copy of a 2,000-file product tree against the floor of one entry per
// 10 ms tick, and the time from the process start to the first painted page
// against a bare Win32 window program.
#include "WizardDriver.h"
#include "KwTestFiles.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace wizard;

namespace {

const int FileCount = 2000;
const int TickMs = 10;

// The window's picture area shows something other than one flat colour.
bool Painted(HWND window)
{
    int w = 0, h = 0;
    const std::vector<unsigned> pixels = ClientPixels(window, &w, &h);
    if (pixels.empty())
        return false;
    const unsigned first = pixels[0];
    int differing = 0;
    for (unsigned p : pixels)
        differing += p != first;
    return differing > w; // more than a stray line
}

// ms from CreateProcess to a painted window of folder\program.
double StartToPaint(const std::string& folder, const std::string& program)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::string path = folder + "\\" + program;
    std::string line = "\"" + path + "\"";
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(path.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &process))
        return -1;
    HWND window = nullptr;
    WaitFor(
        [&] {
            for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid == process.dwProcessId && IsWindowVisible(w) && ClassName(w) == "KwWindow" && Painted(w)) {
                    window = w;
                    return true;
                }
            }
            return false;
        },
        30000);
    QueryPerformanceCounter(&now);
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    if (!window)
        return -1;
    return 1000.0 * (now.QuadPart - start.QuadPart) / frequency.QuadPart;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// Through the pages to the copy; ms from pressing Install to the file-type page.
double CopyTime(const std::string& installer, const std::string& target)
{
    SetupProcess setup;
    if (!setup.Start(installer))
        return -1;
    HWND window = setup.WaitForWindow(30000);
    if (!window)
        return -1;
    Sleep(500);
    ClickAt(window, 290, 340); // forward
    Sleep(400);
    ClickAt(window, 22, 277); // accept
    Sleep(200);
    ClickAt(window, 290, 340);
    Sleep(400);
    ClickAt(window, 22, 102); // the folder field
    PressKey(VK_END);
    for (int i = 0; i < 120; ++i)
        PressKey(VK_BACK);
    TypeText(target);
    Sleep(200);
    HWND checkBox = ChildAt(window, 30, 130, 100, 20);
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    ClickAt(window, 290, 340);
    const bool done = WaitFor([&] { return checkBox && IsWindowVisible(checkBox); }, 600000);
    QueryPerformanceCounter(&now);
    return done ? 1000.0 * (now.QuadPart - start.QuadPart) / frequency.QuadPart : -1;
}

} // namespace

int main()
{
    kwtest::ScratchFolder root("kwwizbench");
    const std::string installer = root.Path() + "\\installer";
    if (!kwtest::CopyTree(StagedInstaller(), installer)) {
        std::printf("no staged installer at %s\n", StagedInstaller().c_str());
        return 1;
    }
    const std::string recorder = ParentFolder(kwtest::SelfPath());
    CopyFileA((recorder + "\\setup_bare_window.exe").c_str(), (installer + "\\BareWindow.exe").c_str(), FALSE);

    std::vector<double> wizard, bare;
    for (int run = 0; run < 5; ++run) {
        wizard.push_back(StartToPaint(installer, "Setup.exe"));
        bare.push_back(StartToPaint(installer, "BareWindow.exe"));
    }
    const double wizardStart = Median(wizard), bareStart = Median(bare);
    std::printf("start to first painted page: wizard %.0f ms, bare Win32 window %.0f ms, ratio %.2f\n", wizardStart,
                bareStart, wizardStart / bareStart);

    // The product tree: the sample's, plus 2,000 small files in all.
    const std::string data = installer + "\\Pixmo\\Pixmo\\bench";
    kwtest::RemoveTree(installer + "\\Pixmo");
    CreateDirectoryA((installer + "\\Pixmo").c_str(), nullptr);
    CreateDirectoryA((installer + "\\Pixmo\\Pixmo").c_str(), nullptr);
    CreateDirectoryA(data.c_str(), nullptr);
    const int entries = FileCount + 3; // with the three folders
    for (int i = 0; i < FileCount; ++i)
        kwtest::WriteFileBytes(data + "\\file" + std::to_string(i) + ".dat", std::string(1024, char('a' + i % 26)));
    const std::string target = root.Path() + "\\target";
    CreateDirectoryA(target.c_str(), nullptr);
    const double copy = CopyTime(installer, target);
    const double floor = entries * TickMs;
    std::printf("copy of %d entries: %.0f ms, timer floor %.0f ms (one entry per %d ms tick), ratio %.2f\n", entries,
                copy, floor, TickMs, copy / floor);
    return copy < 0 || wizardStart < 0 || bareStart < 0;
}
