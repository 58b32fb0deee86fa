// The installer end to end: the real Setup.exe in a copy of the staged
// installer folder, driven with real input through all six pages in Chinese
// and, switched with the language box, in English; then everything it left
// behind is read back: the copied tree, the uninstaller's record, the
// previous associations, the shortcuts, the registry and the browser start.
// Also close requests, typed folders, and the copy's failures told to the
// user (those in a Wine prefix of their own, where root is refused like a
// user and drive T: fills up).
#include "WizardDriver.h"
#include "KwTestFiles.h"
#include "ReportChecks.h"
#include "StartupChecks.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace wizard;

namespace {

const int Seconds = 1000;
const char FileExts[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";
const char* const AllExtensions[] = {".JPEG", ".JPG", ".PNG", ".JP2", ".BMP", ".GIF", ".PCX", ".PGX", ".RAS", ".TGA",
                                     ".TIFF", ".TIF", ".JPC", ".PPM", ".PGM", ".PBM", ".ICO", ".ICON", ".WMF"};
// The install-folder messages and their caption, GBK.
const char AskCreate[] = "\xB8\xC3\xC4\xBF\xC2\xBC\xB2\xBB\xB4\xE6\xD4\xDA\xA3\xAC\xCA\xC7\xB7\xF1\xB4\xB4\xBD\xA8\xA3\xBF";
const char CreateFailed[] = "\xB4\xB4\xBD\xA8\xB2\xBB\xB3\xC9\xB9\xA6\xA3\xAC\xC7\xEB\xD6\xD8\xD0\xC2\xCA\xE4\xC8\xEB"
                            "\xC2\xB7\xBE\xB6";
const char Notice[] = "\xCC\xE1\xCA\xBE";

// ---- places of the components (client coordinates) ------------------------

const char Back[] = "168,325,100,30", Next[] = "278,325,100,30", Exit[] = "388,325,100,30", Language[] = "10,330,100,22";
const char Picture[] = "0,0,498,312", Banner[] = "0,0,498,58";
const char PathEdit[] = "10,90,400,25", PathLabel[] = "10,70,200,20", DriveArea[] = "17,145,461,152";
const char Gauge[] = "10,92,475,20";
const char* const TypeBoxRects[] = {"30,130,100,20", "30,160,100,20", "30,190,100,20", "30,220,100,20",
                                    "30,250,100,20", "30,280,150,20", "200,130,100,20", "200,160,100,20",
                                    "200,190,100,20", "200,250,100,20", "200,220,100,20", "200,280,200,20",
                                    "370,130,100,20", "370,160,100,20", "370,190,100,20", "370,220,100,20"};

struct Place {
    int x, y, w, h;
};

Place Parse(const char* rect)
{
    Place p = {};
    sscanf(rect, "%d,%d,%d,%d", &p.x, &p.y, &p.w, &p.h);
    return p;
}

void Click(HWND window, const char* rect)
{
    const Place p = Parse(rect);
    ClickAt(window, p.x + std::min(p.w / 2, 12), p.y + p.h / 2);
}

// What each page shows besides the buttons and the language box.
std::vector<std::string> PageComponents(int page, bool english)
{
    std::vector<std::string> rects = {Back, Next, Exit, Language};
    switch (page) {
    case 1:
    case 6:
        rects.push_back(Picture);
        break;
    case 2:
        rects.insert(rects.end(), {Banner, "10,65,476,200", "10,265,488,25", "10,290,488,25"});
        break;
    case 3:
        rects.insert(rects.end(), {Banner, PathLabel, PathEdit, "415,89,70,27",
                                   english ? "20,127,73,17" : "20,127,52,17", DriveArea});
        break;
    case 4:
        rects.insert(rects.end(), {Banner, PathLabel, english ? "20,127,73,17" : "20,127,52,17", Gauge, DriveArea});
        break;
    case 5:
        rects.insert(rects.end(), {"20,98,65,20", Banner, "420,80,200,20"});
        rects.insert(rects.end(), std::begin(TypeBoxRects), std::end(TypeBoxRects));
        break;
    }
    std::sort(rects.begin(), rects.end());
    return rects;
}

int CurrentPage(HWND window, bool english)
{
    const std::vector<std::string> shown = VisibleChildren(window);
    for (int page = 1; page <= 6; ++page) {
        if (shown == PageComponents(page, english))
            return page == 1 || page == 6 ? 16 : page; // 1 and 6 look alike from outside
    }
    return 0;
}

std::string Join(const std::vector<std::string>& v)
{
    std::string s;
    for (const std::string& e : v)
        s += e + " ";
    return s;
}

bool HasStaticText(HWND dialog, const std::string& text)
{
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (WindowText(child) == text)
            return true;
    return false;
}

// ---- files, registry and links -------------------------------------------

std::map<std::string, std::string> ReadProperties(const std::string& path)
{
    std::map<std::string, std::string> table;
    std::string text;
    kwtest::ReadFileBytes(path, &text);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t eq = line.find('=');
        if (!line.empty() && line[0] != '#' && eq != std::string::npos)
            table[line.substr(0, eq)] = line.substr(eq + 1);
        start = end + 1;
    }
    return table;
}

struct TreeEntry {
    std::string name;
    bool folder;
};

// The tree in the platform's listing order, a folder before its contents.
void ListTree(const std::string& root, const std::string& relative, std::vector<TreeEntry>* out)
{
    WIN32_FIND_DATAA found;
    const std::string folder = relative.empty() ? root : root + "\\" + relative;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        const std::string child = relative.empty() ? name : relative + "\\" + name;
        const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        out->push_back({child, isFolder});
        if (isFolder)
            ListTree(root, child, out);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

std::string RegString(HKEY root, const std::string& key, const char* name)
{
    char value[1024] = {};
    DWORD size = sizeof value - 1, type = 0;
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
        return "<none>";
    const LONG read = RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(opened);
    if (read != ERROR_SUCCESS)
        return "<none>";
    if (type == REG_DWORD)
        return "dword:" + std::to_string(*reinterpret_cast<DWORD*>(value));
    return value;
}

void SetRegString(HKEY root, const std::string& key, const char* name, const char* data)
{
    HKEY opened = nullptr;
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), lstrlenA(data) + 1);
    RegCloseKey(opened);
}

void DeleteTree(HKEY root, const std::string& key)
{
    RegDeleteTreeA(root, key.c_str());
    RegDeleteKeyA(root, key.c_str());
}

std::string SpecialFolder(int id)
{
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, id, nullptr, 0, path);
    return path;
}

struct LinkInfo {
    bool loaded = false;
    std::string target, arguments, icon, description;
    int iconIndex = -1;
};

LinkInfo ReadLink(const std::string& path)
{
    LinkInfo info;
    CoInitialize(nullptr);
    IShellLinkA* shell = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&shell))))
        return info;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        wchar_t wide[MAX_PATH] = {};
        MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
        if (SUCCEEDED(file->Load(wide, STGM_READ))) {
            char text[MAX_PATH] = {};
            info.loaded = true;
            shell->GetPath(text, MAX_PATH, nullptr, 0);
            info.target = text;
            shell->GetArguments(text, MAX_PATH);
            info.arguments = text;
            shell->GetIconLocation(text, MAX_PATH, &info.iconIndex);
            info.icon = text;
            shell->GetDescription(text, MAX_PATH);
            info.description = text;
        }
        file->Release();
    }
    shell->Release();
    return info;
}

// Lines of the recorder's log: program path and command line.
std::vector<std::pair<std::string, std::string>> RecordedRuns(const std::string& log)
{
    std::vector<std::pair<std::string, std::string>> runs;
    std::string text;
    kwtest::ReadFileBytes(log, &text);
    for (const std::string& line : kwtest::CrLfLines(text)) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos)
            runs.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return runs;
}

std::vector<std::string> CommandLineArguments(const std::string& line)
{
    std::vector<std::string> out;
    wchar_t wide[2048] = {};
    MultiByteToWideChar(CP_ACP, 0, line.c_str(), -1, wide, 2048);
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(wide, &count);
    for (int i = 0; argv && i < count; ++i) {
        char text[2048] = {};
        WideCharToMultiByte(CP_ACP, 0, argv[i], -1, text, sizeof text, nullptr, nullptr);
        out.push_back(text);
    }
    LocalFree(argv);
    return out;
}

std::string Artifact(const std::string& name)
{
    const std::string folder = kwtest::EnvPath("KW_ARTIFACTS") + "\\wizard";
    CreateDirectoryA(kwtest::EnvPath("KW_ARTIFACTS").c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\" + name;
}

// ---- the fixture: a copy of the installer folder and a clean machine -------

class WizardRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        installer = root.Path() + "\\installer";
        ASSERT_TRUE(kwtest::CopyTree(StagedInstaller(), installer)) << StagedInstaller();
        cn = ReadProperties(installer + "\\setup_cn.properties");
        en = ReadProperties(installer + "\\setup_en.properties");
        recorderLog = root / "recorder.log";
        SetEnvironmentVariableA("KW_RECORDER_LOG", recorderLog.c_str());
        // Files planted under the names of the programs the installer
        // starts: none of them may run.
        const std::string recorder = ParentFolder(kwtest::SelfPath()) + "\\setup_recorder.exe";
        for (const char* name : {"regedit.exe", "regsvr32.exe", "explorer.exe", "iexplore.exe"})
            CopyFileA(recorder.c_str(), (installer + "\\" + name).c_str(), FALSE);
        CleanMachine();
    }

    void TearDown() override
    {
        SetEnvironmentVariableA("KW_RECORDER_LOG", nullptr);
        DeleteTree(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\Setup.exe");
    }

    // Nothing of an earlier run may answer for this one.
    void CleanMachine()
    {
        for (const char* ext : AllExtensions) {
            DeleteTree(HKEY_CLASSES_ROOT, ext);
            DeleteTree(HKEY_CLASSES_ROOT, std::string("Pixmo") + ext);
            DeleteTree(HKEY_CURRENT_USER, std::string(FileExts) + "\\" + ext);
        }
        DeleteTree(HKEY_CURRENT_USER, "Software\\Pixmo");
        DeleteTree(HKEY_LOCAL_MACHINE, "Software\\Pixmo");
        kwtest::RemoveTree(SpecialFolder(CSIDL_PROGRAMS) + "\\" + cn["productfold"]);
        DeleteFileA((SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "\\PixmoView.lnk").c_str());
    }

    void Start()
    {
        setup.reset(new SetupProcess());
        ASSERT_TRUE(setup->Start(installer));
        window = setup->WaitForWindow(20 * Seconds);
        ASSERT_NE(window, nullptr) << "no wizard window";
        ASSERT_TRUE(WaitFor([&] { return CurrentPage(window, false) == 16; }, 10 * Seconds))
            << Join(VisibleChildren(window));
        Sleep(300);
    }

    bool OnPage(int page, int ms = 5 * Seconds)
    {
        return WaitFor([&] { return CurrentPage(window, english) == page; }, ms);
    }

    void Shot(int page)
    {
        Sleep(250);
        SaveWindowShot(window, Artifact(std::string(english ? "en" : "cn") + "-page" + std::to_string(page) + ".bmp"));
    }

    // The message box that must come, checked, answered with button.
    void Answer(const std::string& text, const std::string& caption, int button, const char* where)
    {
        HWND box = setup->WaitForMessageBox(5 * Seconds);
        ASSERT_NE(box, nullptr) << "no message box: " << where;
        EXPECT_EQ(MessageBoxText(box), text) << where;
        EXPECT_EQ(WindowText(box), caption) << where;
        EXPECT_TRUE(PressMessageBoxButton(box, button)) << where;
    }

    // The exit confirmation of the current language, cancelled.
    void ExitCancelled(int page)
    {
        std::map<std::string, std::string>& table = english ? en : cn;
        Click(window, Exit);
        Answer(table["strexit"], table["strwarring"], IDCANCEL, ("exit on page " + std::to_string(page)).c_str());
        EXPECT_TRUE(OnPage(page)) << "cancelled exit left page " << page;
        EXPECT_TRUE(setup->Running());
    }

    // A close request on a page that offers the exit: the same question, cancelled.
    void CloseCancelled(int page)
    {
        std::map<std::string, std::string>& table = english ? en : cn;
        PressAltF4();
        Answer(table["strexit"], table["strwarring"], IDCANCEL, ("close on page " + std::to_string(page)).c_str());
        EXPECT_TRUE(OnPage(page)) << "cancelled close left page " << page;
        EXPECT_TRUE(setup->Running());
    }

    // The failure report that must come now, checked against the built-in
    // texts of the current language, with Retry and Cancel or OK alone as
    // the report offers, and saved as an artefact under shot when one is
    // named. Left open.
    HWND ExpectReport(int report, const std::string& file, const std::string& reason, const char* shot,
                      const char* where)
    {
        HWND box = setup->WaitForMessageBox(40 * Seconds);
        EXPECT_NE(box, nullptr) << "no failure report: " << where;
        if (!box)
            return nullptr;
        EXPECT_EQ(MessageBoxText(box), reports::Expected(report, english, file, reason)) << where;
        EXPECT_EQ(WindowText(box), reports::Caption(english)) << where;
        const bool retry = reports::TextsOf(report).retry;
        EXPECT_EQ(GetDlgItem(box, IDRETRY) != nullptr, retry) << where;
        EXPECT_EQ(GetDlgItem(box, IDCANCEL) != nullptr, retry) << where;
        EXPECT_EQ(GetDlgItem(box, IDOK) != nullptr, !retry) << where;
        if (shot) {
            Sleep(250);
            SaveWindowShot(box, Artifact(shot));
        }
        return box;
    }

    // From the start to the install into folder: the forward button pressed
    // on the folder page.
    void StartInstallInto(const std::string& folder)
    {
        Start();
        ToFolderPage();
        ReplacePath(folder);
        Click(window, Next);
    }

    // Small files in a folder of their own in the program folder: a product
    // tree that takes a while to copy.
    void AddDataFiles(int count)
    {
        const std::string data = installer + "\\" + cn["productfold"] + "\\" + cn["sub_dir"] + "\\data";
        CreateDirectoryA(data.c_str(), nullptr);
        for (int i = 0; i < count; ++i)
            kwtest::WriteFileBytes(data + "\\f" + std::to_string(i) + ".bin", std::string(64, char('a' + i % 26)));
    }

    // From the file-type page through the finish page to the end.
    void FinishFromTheFileTypes()
    {
        Click(window, Next);
        ASSERT_TRUE(OnPage(16));
        Click(window, Next);
        EXPECT_EQ(setup->WaitForExit(15 * Seconds), 0);
    }

    // Past the copy no close is taken, neither Alt+F4 nor a posted close.
    void CloseRefused(int page)
    {
        PressAltF4();
        EXPECT_EQ(setup->WaitForMessageBox(700), nullptr) << "Alt+F4 asked on page " << page;
        PostMessageA(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(setup->WaitForMessageBox(700), nullptr) << "the close asked on page " << page;
        EXPECT_TRUE(setup->Running()) << "closed on page " << page;
        EXPECT_TRUE(OnPage(page == 6 ? 16 : page)) << "left page " << page;
    }

    void ReplacePath(const std::string& path)
    {
        Click(window, PathEdit);
        PressKey(VK_END);
        for (int i = 0; i < 120; ++i)
            PressKey(VK_BACK);
        TypeText(path);
        Sleep(200);
    }

    // From the welcome page to the install-folder page.
    void ToFolderPage()
    {
        Click(window, Next);
        ASSERT_TRUE(OnPage(2));
        Click(window, "10,265,488,25");
        Sleep(200);
        Click(window, Next);
        ASSERT_TRUE(OnPage(3));
    }

    void SwitchToEnglish()
    {
        const Place box = Parse(Language);
        // The arrow sits at the right end of the box; the list opens beside it.
        ClickAt(window, box.x + box.w - 6, box.y + box.h / 2);
        HWND list = nullptr;
        ASSERT_TRUE(WaitFor(
            [&] {
                for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
                    DWORD pid = 0;
                    GetWindowThreadProcessId(w, &pid);
                    if (pid == setup->Id() && w != window && IsWindowVisible(w) && ClassName(w) != "#32770") {
                        list = w;
                        return true;
                    }
                }
                return false;
            },
            5 * Seconds))
            << "the language list did not open";
        RECT r;
        GetWindowRect(list, &r);
        // Two rows: the second is English.
        ClickScreen((r.left + r.right) / 2, r.top + (r.bottom - r.top) * 3 / 4);
        english = true;
        ASSERT_TRUE(WaitFor([&] { return WindowText(window) == en["caption"]; }, 5 * Seconds))
            << "title after the switch: " << WindowText(window);
    }

    void CheckTreeCopied(const std::string& installPath)
    {
        std::vector<TreeEntry> source;
        ListTree(installer + "\\" + cn["productfold"], "", &source);
        ASSERT_FALSE(source.empty());
        for (const TreeEntry& e : source) {
            const std::string target = installPath + "\\" + e.name;
            if (e.folder) {
                const DWORD attributes = GetFileAttributesA(target.c_str());
                EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) << target;
                continue;
            }
            std::string want, got;
            ASSERT_TRUE(kwtest::ReadFileBytes(installer + "\\" + cn["productfold"] + "\\" + e.name, &want));
            EXPECT_TRUE(kwtest::ReadFileBytes(target, &got)) << target;
            EXPECT_TRUE(want == got) << "copy differs: " << e.name;
        }
    }

    void CheckRecordAndLinks(const std::string& installPath, std::map<std::string, std::string>& table)
    {
        const std::string sub = table["sub_dir"];
        const std::string menu = SpecialFolder(CSIDL_PROGRAMS) + "\\" + table["productfold"];
        const std::string program = installPath + "\\" + sub + "\\";
        const std::string startLink = menu + "\\" + sub + "\\PixmoView.lnk";
        const std::string uninstallLink = menu + "\\" + sub + "\\Uninstall.lnk";
        const std::string desktopLink = SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "\\PixmoView.lnk";
        std::vector<std::string> expected = {program + "install.txt", uninstallLink, startLink, menu + "\\" + sub, menu,
                                             desktopLink};
        // The tree the start-up listed: the Chinese table's product folder.
        std::vector<TreeEntry> source;
        ListTree(installer + "\\" + cn["productfold"], "", &source);
        for (auto e = source.rbegin(); e != source.rend(); ++e)
            if (_strnicmp(e->name.c_str(), sub.c_str(), sub.size()) == 0)
                expected.push_back(installPath + "\\" + e->name);
        expected.push_back(table["uninstall_regkey"]);
        std::string record;
        ASSERT_TRUE(kwtest::ReadFileBytes(program + "install.txt", &record));
        EXPECT_EQ(kwtest::CrLfLines(record), expected);

        struct LinkCase {
            std::string path, target, icon, description;
        } links[] = {
            {startLink, program + table["start_app"], program + table["start_app_ico"], table["start_app_desc"]},
            {uninstallLink, program + table["uninstall_app"], program + table["uninstall_app_ico"],
             table["uninstall_app_desc"]},
            {desktopLink, program + table["start_app"], program + table["start_app_ico"], table["start_app_desc"]},
        };
        for (const LinkCase& c : links) {
            const LinkInfo info = ReadLink(c.path);
            ASSERT_TRUE(info.loaded) << c.path;
            EXPECT_STRCASEEQ(info.target.c_str(), c.target.c_str()) << c.path;
            EXPECT_EQ(info.arguments, "\"" + c.target + "\"") << c.path;
            EXPECT_EQ(info.icon, c.icon) << c.path;
            EXPECT_EQ(info.iconIndex, 0) << c.path;
            EXPECT_EQ(info.description, c.description) << c.path;
        }
    }

    // Everything a finished copy leaves: the tree, the uninstaller's record
    // and shortcuts, the imported template and the registered extension.
    void CheckInstalled(const std::string& installPath, std::map<std::string, std::string>& table)
    {
        CheckTreeCopied(installPath);
        CheckRecordAndLinks(installPath, table);
        CheckTemplateAndShellExtension(installPath);
    }

    void CheckTemplateAndShellExtension(const std::string& installPath)
    {
        CheckInstallPathRecorded(installPath);
        EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, "Software\\Pixmo", "Viewer"), installPath + "\\Pixmo\\PixmoView.exe");
        EXPECT_EQ(RegString(HKEY_CURRENT_USER, "Software\\Pixmo\\Settings", "Language"), "dword:0");
        CheckShellExtensionRegistered(installPath + "\\Pixmo\\PixmoShellEx.dll");
    }

    // The imported template's install path (the registry editor runs on its own).
    void CheckInstallPathRecorded(const std::string& recorded)
    {
        std::string path;
        EXPECT_TRUE(WaitFor([&] { return (path = RegString(HKEY_LOCAL_MACHINE, "Software\\Pixmo", "InstallPath")) == recorded; },
                            15 * Seconds))
            << path;
    }

    // The stand-in library marks the registry with its own path when registered.
    void CheckShellExtensionRegistered(const std::string& library)
    {
        std::string registered;
        EXPECT_TRUE(WaitFor([&] { return (registered = RegString(HKEY_CURRENT_USER, "Software\\Pixmo\\ShellExtension",
                                                                  "Registered")) != "<none>"; },
                            15 * Seconds));
        char longName[MAX_PATH] = {};
        GetLongPathNameA(registered.c_str(), longName, MAX_PATH);
        EXPECT_STRCASEEQ(longName, library.c_str()) << registered;
    }

    // The keys of the ticked extensions; the others untouched.
    void CheckAssociations(const std::string& installPath, const std::vector<std::string>& ticked, bool windows7)
    {
        for (const char* ext : AllExtensions) {
            const std::string progid = std::string("Pixmo") + ext;
            const bool on = std::find(ticked.begin(), ticked.end(), ext) != ticked.end();
            const std::string command = "\"" + installPath + "\\Pixmo\\PixmoView.exe\" \"%1\"";
            EXPECT_EQ(RegString(HKEY_CLASSES_ROOT, progid + "\\shell\\Open\\Command", nullptr), on ? command : "<none>")
                << ext;
            EXPECT_EQ(RegString(HKEY_CLASSES_ROOT, std::string(ext) + "\\OpenWithProgids", progid.c_str()),
                      on ? "" : "<none>")
                << ext;
            if (!on)
                continue;
            EXPECT_EQ(RegString(HKEY_CLASSES_ROOT, progid + "\\DefaultIcon", nullptr),
                      installPath + "\\Pixmo\\images\\" + (ext + 1) + ".ico,0")
                << ext;
            const std::string choice = RegString(HKEY_CURRENT_USER, std::string(FileExts) + "\\" + ext + "\\UserChoice", "Progid");
            if (windows7) {
                EXPECT_EQ(choice, progid) << ext;
                EXPECT_NE(RegString(HKEY_CLASSES_ROOT, ext, nullptr), progid) << ext << ": default kept on 7";
            } else {
                EXPECT_EQ(choice, "<none>") << ext;
                EXPECT_EQ(RegString(HKEY_CLASSES_ROOT, ext, nullptr), progid) << ext;
                EXPECT_EQ(RegString(HKEY_CLASSES_ROOT, ext, "Content Type"), std::string("image/") + (ext + 1)) << ext;
                EXPECT_EQ(RegString(HKEY_CLASSES_ROOT, std::string(ext) + "\\UndoClass", nullptr), "Paint.Picture") << ext;
            }
        }
    }

    // The browser started by its installed path on the finish page, and no
    // planted program run.
    void CheckProgramsStarted()
    {
        std::vector<std::pair<std::string, std::string>> runs;
        WaitFor([&] { return !(runs = RecordedRuns(recorderLog)).empty(); }, 10 * Seconds);
        int browserRuns = 0;
        for (const auto& run : runs) {
            EXPECT_NE(_strnicmp(run.first.c_str(), installer.c_str(), installer.size()), 0)
                << "a program planted in the installer folder ran: " << run.first;
            if (run.first.find("Internet Explorer") == std::string::npos)
                continue;
            ++browserRuns;
            const std::vector<std::string> args = CommandLineArguments(run.second);
            ASSERT_EQ(args.size(), 2u) << run.second;
            EXPECT_EQ(args[1], "http://www.example.com/setup.jsp?pd=1") << run.second;
        }
        EXPECT_EQ(browserRuns, 1);
    }

    kwtest::ScratchFolder root{"kwwizard"};
    std::string installer, recorderLog;
    std::map<std::string, std::string> cn, en;
    std::unique_ptr<SetupProcess> setup;
    HWND window = nullptr;
    bool english = false;
};

// The browser stands replaced by the recorder for the whole suite.
class BrowserRecorder : public ::testing::Environment {
public:
    void SetUp() override
    {
        char folder[MAX_PATH] = {};
        GetEnvironmentVariableA("ProgramFiles", folder, MAX_PATH);
        browser = std::string(folder) + "\\Internet Explorer\\iexplore.exe";
        saved = browser + ".kwsaved";
        if (GetFileAttributesA(saved.c_str()) == INVALID_FILE_ATTRIBUTES)
            CopyFileA(browser.c_str(), saved.c_str(), TRUE);
        CopyFileA((ParentFolder(kwtest::SelfPath()) + "\\setup_recorder.exe").c_str(), browser.c_str(), FALSE);
        // Wine runs its built-in browser unless told to take the file.
        std::string overrides = kwtest::EnvPath("WINEDLLOVERRIDES");
        SetEnvironmentVariableA("WINEDLLOVERRIDES", (overrides + (overrides.empty() ? "" : ";") + "iexplore.exe=native").c_str());
    }
    void TearDown() override
    {
        CopyFileA(saved.c_str(), browser.c_str(), FALSE);
        DeleteFileA(saved.c_str());
    }

private:
    std::string browser, saved;
};

const ::testing::Environment* const browserRecorder = ::testing::AddGlobalTestEnvironment(new BrowserRecorder);

// ---- the runs ---------------------------------------------------------------

// Chinese, Windows 7: every page, the exit confirmation cancelled on pages
// 1 to 3, the licence refusal, both folder messages, the copy, the finish.
TEST_F(WizardRun, ChineseInstallOnWindows7)
{
    const std::string installPath = root.Path() + "\\inst dir\\" + cn["productfold"];
    CreateDirectoryA((root.Path() + "\\inst dir").c_str(), nullptr);
    // Another program was the user's choice for .JPG.
    SetRegString(HKEY_CURRENT_USER, std::string(FileExts) + "\\.JPG\\UserChoice", "Progid", "Other.jpg");
    Start();

    EXPECT_EQ(ClassName(window), "KwWindow");
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, 502);
    EXPECT_EQ(r.bottom - r.top, 398);
    EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - 502) / 2);
    EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - 398) / 2);
    EXPECT_EQ(WindowText(window), cn["caption"]);
    Shot(1);
    ExitCancelled(16);

    // Back is disabled on the welcome page.
    Click(window, Back);
    Sleep(300);
    EXPECT_EQ(CurrentPage(window, false), 16);
    Click(window, Next);
    ASSERT_TRUE(OnPage(2)) << Join(VisibleChildren(window));
    Shot(2);
    ExitCancelled(2);
    // Refused: forward does nothing, also after accepting and refusing again.
    Click(window, Next);
    Sleep(400);
    EXPECT_EQ(CurrentPage(window, false), 2) << "forward went on with the licence refused";
    Click(window, "10,265,488,25");
    Click(window, "10,290,488,25");
    Click(window, Next);
    Sleep(400);
    EXPECT_EQ(CurrentPage(window, false), 2) << "forward went on with the licence refused again";
    Click(window, "10,265,488,25");
    Click(window, Next);
    ASSERT_TRUE(OnPage(3)) << Join(VisibleChildren(window));
    Shot(3);
    ExitCancelled(3);
    // Back and forward again keeps the accepted licence.
    Click(window, Back);
    ASSERT_TRUE(OnPage(2));
    Click(window, Next);
    ASSERT_TRUE(OnPage(3));

    // Two levels missing: asked, then told it failed; the page stays.
    ReplacePath(root.Path() + "\\missing\\deeper");
    Click(window, Next);
    Answer(AskCreate, Notice, IDOK, "missing middle level");
    Answer(CreateFailed, Notice, IDOK, "creation failed");
    EXPECT_TRUE(OnPage(3));
    EXPECT_EQ(GetFileAttributesA((root.Path() + "\\missing").c_str()), INVALID_FILE_ATTRIBUTES);
    // One level missing, cancelled: nothing made, the page stays.
    ReplacePath(installPath);
    Click(window, Next);
    Answer(AskCreate, Notice, IDCANCEL, "cancel the creation");
    EXPECT_TRUE(OnPage(3));
    EXPECT_EQ(GetFileAttributesA(installPath.c_str()), INVALID_FILE_ATTRIBUTES);
    // Accepted: made, copied, on to the file types.
    Click(window, Next);
    Answer(AskCreate, Notice, IDOK, "create the folder");
    ASSERT_TRUE(OnPage(5, 20 * Seconds)) << Join(VisibleChildren(window));
    Shot(5);

    // Exit and back are disabled from here on.
    Click(window, Exit);
    EXPECT_EQ(setup->WaitForMessageBox(700), nullptr) << "exit asked on the file-type page";
    Click(window, Back);
    Sleep(300);
    EXPECT_EQ(CurrentPage(window, false), 5);
    // JPEG and TIFF ticked; both JPEG 2000 boxes start ticked.
    Click(window, TypeBoxRects[0]);
    Click(window, TypeBoxRects[10]);
    Click(window, Next);
    ASSERT_TRUE(OnPage(16));
    Shot(6);
    Click(window, Back);
    ASSERT_TRUE(OnPage(5));
    FinishFromTheFileTypes();

    CheckInstalled(installPath, cn);
    CheckAssociations(installPath, {".JPEG", ".JPG", ".JP2", ".TIFF", ".TIF", ".JPC"}, true);
    std::string previous;
    EXPECT_TRUE(kwtest::ReadFileBytes(installPath + "\\" + cn["sub_dir"] + "\\filelink.txt", &previous));
    EXPECT_EQ(kwtest::CrLfLines(previous), std::vector<std::string>{".JPG=Other.jpg"});
    CheckProgramsStarted();
}

// English through the language box, on Windows XP: the pages in English,
// select-all, and the associations written into the extensions' defaults.
TEST_F(WizardRun, EnglishInstallOnWindowsXp)
{
    SetRegString(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\Setup.exe", "Version", "winxp");
    SetRegString(HKEY_CLASSES_ROOT, ".JPG", nullptr, "Other.jpg");
    const std::string installPath = root.Path() + "\\en dir";
    CreateDirectoryA(installPath.c_str(), nullptr);
    Start();
    SwitchToEnglish();
    ASSERT_TRUE(OnPage(16));
    Shot(1);
    ExitCancelled(16);
    Click(window, Next);
    ASSERT_TRUE(OnPage(2));
    Shot(2);
    ExitCancelled(2);
    Click(window, "10,265,488,25");
    Click(window, Next);
    ASSERT_TRUE(OnPage(3)) << Join(VisibleChildren(window));
    Shot(3);
    // The folder browser, with its title line; cancelled, the field keeps its text.
    Click(window, "415,89,70,27");
    HWND browser = setup->WaitForMessageBox(10 * Seconds);
    ASSERT_NE(browser, nullptr) << "no folder browser";
    EXPECT_TRUE(HasStaticText(browser, en["strselfold"])) << "title line of the folder browser";
    EXPECT_TRUE(PressMessageBoxButton(browser, IDCANCEL));
    EXPECT_TRUE(OnPage(3));
    // An existing folder: no question.
    ReplacePath(installPath);
    Click(window, Next);
    ASSERT_TRUE(OnPage(5, 20 * Seconds)) << Join(VisibleChildren(window));
    EXPECT_EQ(setup->WaitForMessageBox(0), nullptr);
    Shot(5);
    // Select all, clear all (the JPEG 2000 boxes too), select all.
    Click(window, "420,80,200,20");
    Click(window, "420,80,200,20");
    Click(window, "420,80,200,20");
    Click(window, Next);
    ASSERT_TRUE(OnPage(16));
    Shot(6);
    Click(window, Next);
    EXPECT_EQ(setup->WaitForExit(15 * Seconds), 0);

    CheckInstalled(installPath, en);
    CheckAssociations(installPath, std::vector<std::string>(std::begin(AllExtensions), std::end(AllExtensions)), false);
    std::string previous;
    EXPECT_TRUE(kwtest::ReadFileBytes(installPath + "\\" + en["sub_dir"] + "\\filelink.txt", &previous));
    EXPECT_EQ(kwtest::CrLfLines(previous), std::vector<std::string>{".JPG=Other.jpg"});
    CheckProgramsStarted();
}

// A product tree big enough to still be copying: exit cancelled lets the
// copy go on, so does a language change; confirmed, exit stops the wizard
// with the tree half copied.
TEST_F(WizardRun, ExitDuringTheCopy)
{
    const int files = 800;
    AddDataFiles(files);
    const std::string installPath = root.Path() + "\\busy";
    CreateDirectoryA(installPath.c_str(), nullptr);
    StartInstallInto(installPath);
    ASSERT_TRUE(OnPage(4)) << Join(VisibleChildren(window));
    Shot(4);
    ExitCancelled(4);
    // The language changes while the copy goes on; the page stays.
    SwitchToEnglish();
    ASSERT_TRUE(OnPage(4)) << Join(VisibleChildren(window));
    Shot(4);
    Click(window, Exit);
    Answer(en["strexit"], en["strwarring"], IDOK, "exit during the copy");
    EXPECT_EQ(setup->WaitForExit(10 * Seconds), 0);
    std::vector<TreeEntry> copied;
    ListTree(installPath, "", &copied);
    EXPECT_GT(copied.size(), 0u);
    EXPECT_LT(copied.size(), static_cast<size_t>(files)) << "the copy was meant to be stopped half way";
    EXPECT_EQ(GetFileAttributesA((installPath + "\\" + cn["sub_dir"] + "\\install.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Exit confirmed on each page that offers it ends the wizard at once, with 0.
TEST_F(WizardRun, ExitConfirmedOnEachPage)
{
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        Start();
        if (page >= 2) {
            Click(window, Next);
            ASSERT_TRUE(OnPage(2));
        }
        if (page == 3) {
            Click(window, "10,265,488,25");
            Click(window, Next);
            ASSERT_TRUE(OnPage(3));
        }
        Click(window, Exit);
        Answer(cn["strexit"], cn["strwarring"], IDOK, "confirmed exit");
        EXPECT_EQ(setup->WaitForExit(10 * Seconds), 0);
    }
}

// Nothing to copy goes straight to the file types, and copies nothing.
TEST_F(WizardRun, EmptyProductGoesStraightToTheFileTypes)
{
    const std::string product = installer + "\\" + cn["productfold"];
    kwtest::RemoveTree(product);
    CreateDirectoryA(product.c_str(), nullptr);
    const std::string installPath = root.Path() + "\\empty";
    CreateDirectoryA(installPath.c_str(), nullptr);
    StartInstallInto(installPath);
    EXPECT_TRUE(OnPage(5, 10 * Seconds)) << Join(VisibleChildren(window));
    FinishFromTheFileTypes();
    // Only the uninstaller's record, in its own folder: it lists the shortcuts.
    std::vector<TreeEntry> copied;
    ListTree(installPath, "", &copied);
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[0].name, cn["sub_dir"]);
    EXPECT_EQ(copied[1].name, cn["sub_dir"] + "\\install.txt");
}

// A close request (Alt+F4, or the close a taskbar sends) is the exit
// button's on pages 1 to 4, mid-copy too, and is refused on pages 5 and 6;
// the install goes on. A relative folder is refused even where it exists
// below the installer; the typed folder's trailing backslashes are dropped
// from every path recorded.
TEST_F(WizardRun, CloseRequestsAndTypedFolders)
{
    // Enough files to be still copying when the close comes.
    AddDataFiles(300);
    const std::string relative = installer + "\\PxRel";
    CreateDirectoryA(relative.c_str(), nullptr);
    const std::string installPath = root.Path() + "\\PxTrail";
    Start();

    CloseCancelled(16);
    Click(window, Next);
    ASSERT_TRUE(OnPage(2));
    CloseCancelled(2);
    Click(window, "10,265,488,25");
    Click(window, Next);
    ASSERT_TRUE(OnPage(3));
    CloseCancelled(3);

    ReplacePath("PxRel");
    Click(window, Next);
    Answer(CreateFailed, Notice, IDOK, "relative folder");
    EXPECT_TRUE(OnPage(3));
    std::vector<TreeEntry> copied;
    ListTree(relative, "", &copied);
    EXPECT_TRUE(copied.empty()) << "copied below the installer's folder";

    ReplacePath(installPath + "\\\\");
    Click(window, Next);
    Answer(AskCreate, Notice, IDOK, "create the folder");
    ASSERT_TRUE(OnPage(4)) << Join(VisibleChildren(window));
    PressAltF4();
    Answer(cn["strexit"], cn["strwarring"], IDCANCEL, "close during the copy");
    ASSERT_TRUE(OnPage(5, 30 * Seconds)) << "the copy did not go on: " << Join(VisibleChildren(window));

    CloseRefused(5);
    Click(window, Next);
    ASSERT_TRUE(OnPage(16));
    CloseRefused(6);
    Click(window, Next);
    EXPECT_EQ(setup->WaitForExit(15 * Seconds), 0);

    CheckInstalled(installPath, cn);
    CheckAssociations(installPath, {".JP2", ".JPC"}, true);
}

// Confirmed, a close request ends the wizard as the exit button does.
TEST_F(WizardRun, CloseRequestConfirmedEndsTheWizard)
{
    Start();
    PressAltF4();
    Answer(cn["strexit"], cn["strwarring"], IDOK, "confirmed close");
    EXPECT_EQ(setup->WaitForExit(10 * Seconds), 0);
}

// The pixels of a child window as the screen shows it.
std::vector<unsigned> ChildPixels(HWND window, const char* rect)
{
    const Place p = Parse(rect);
    int w = 0, h = 0;
    HWND child = ChildAt(window, p.x, p.y, p.w, p.h);
    return child ? ClientPixels(child, &w, &h) : std::vector<unsigned>();
}

size_t CountEntries(const std::string& folder)
{
    std::vector<TreeEntry> entries;
    ListTree(folder, "", &entries);
    return entries.size();
}

// While the exit question is open the copy holds still: the installed files,
// the gauge and the log stay as they are for seconds, and a second close
// request asks nothing more. Cancel then takes the copy on to a complete
// install, as if nothing had happened.
TEST_F(WizardRun, ExitQuestionHoldsTheCopy)
{
    AddDataFiles(1500);
    const std::string installPath = root.Path() + "\\held";
    CreateDirectoryA(installPath.c_str(), nullptr);
    StartInstallInto(installPath);
    ASSERT_TRUE(OnPage(4)) << Join(VisibleChildren(window));
    ASSERT_TRUE(WaitFor([&] { return CountEntries(installPath) > 50; }, 20 * Seconds));
    Click(window, Exit);
    HWND box = setup->WaitForMessageBox(5 * Seconds);
    ASSERT_NE(box, nullptr) << "no exit question";
    EXPECT_EQ(MessageBoxText(box), cn["strexit"]);
    Sleep(500);
    const size_t copied = CountEntries(installPath);
    const std::vector<unsigned> gauge = ChildPixels(window, Gauge), log = ChildPixels(window, DriveArea);
    ASSERT_FALSE(gauge.empty());
    PostMessageA(window, WM_CLOSE, 0, 0);
    Sleep(5 * Seconds);
    EXPECT_EQ(setup->MessageBoxCount(), 1) << "a second question for the close request";
    EXPECT_EQ(CountEntries(installPath), copied) << "the copy went on behind the question";
    EXPECT_TRUE(ChildPixels(window, Gauge) == gauge) << "the gauge moved behind the question";
    EXPECT_TRUE(ChildPixels(window, DriveArea) == log) << "the log scrolled behind the question";
    EXPECT_TRUE(OnPage(4, 0));
    SaveWindowShot(window, Artifact("cn-exit-question-held.bmp"));
    ASSERT_TRUE(PressMessageBoxButton(box, IDCANCEL));
    EXPECT_EQ(setup->WaitForMessageBox(500), nullptr) << "the close request left a question behind";
    ASSERT_TRUE(OnPage(5, 90 * Seconds)) << "the copy did not go on: " << Join(VisibleChildren(window));
    FinishFromTheFileTypes();
    CheckInstalled(installPath, cn);
}

// In English, with the English table naming another product folder: the
// copy reads the tree the start-up listed (the Chinese table's), whatever
// the language. A shell extension that is no library is told with the
// registration tool's exit code, and the install goes on to the end.
TEST_F(WizardRun, RegistrationFailureToldAndTheListedTreeCopied)
{
    const std::string product = installer + "\\" + cn["productfold"];
    ASSERT_TRUE(kwtest::WriteFileBytes(product + "\\" + cn["sub_dir"] + "\\PixmoShellEx.dll", "not a library"));
    // The English folder holds other bytes under the same names.
    std::string table;
    ASSERT_TRUE(kwtest::ReadFileBytes(installer + "\\setup_en.properties", &table));
    const std::string key = "productfold=" + en["productfold"];
    table.replace(table.find(key), key.size(), "productfold=PixmoEn");
    ASSERT_TRUE(kwtest::WriteFileBytes(installer + "\\setup_en.properties", table));
    ASSERT_TRUE(kwtest::CopyTree(product, installer + "\\PixmoEn"));
    ASSERT_TRUE(kwtest::WriteFileBytes(installer + "\\PixmoEn\\Samples\\about.txt", "the wrong tree"));
    en = ReadProperties(installer + "\\setup_en.properties");
    const std::string installPath = root.Path() + "\\listed";
    CreateDirectoryA(installPath.c_str(), nullptr);

    Start();
    SwitchToEnglish();
    ToFolderPage();
    ReplacePath(installPath);
    Click(window, Next);
    const std::string library = installPath + "\\Pixmo\\PixmoShellEx.dll";
    HWND box = ExpectReport(reports::Registration, library, reports::ExitCodeReason(3, true),
                            "en-registration-failed.bmp", "library that does not register");
    ASSERT_TRUE(box && PressMessageBoxButton(box, IDOK));
    ASSERT_TRUE(OnPage(5, 10 * Seconds)) << Join(VisibleChildren(window));
    FinishFromTheFileTypes();

    CheckTreeCopied(installPath);
    CheckRecordAndLinks(installPath, en);
    CheckInstallPathRecorded(installPath);
}

// The earlier associations go to filelink.txt before they are replaced:
// where it can't be written (a folder stands in its place), the extensions
// keep the programs they had, the user is told once for the whole step, and
// the viewer's own keys are written all the same.
TEST_F(WizardRun, EarlierAssociationsKeptWhenTheirRecordFails)
{
    const std::string installPath = root.Path() + "\\links";
    const std::string record = installPath + "\\" + cn["sub_dir"] + "\\filelink.txt";
    CreateDirectoryA(installPath.c_str(), nullptr);
    CreateDirectoryA((installPath + "\\" + cn["sub_dir"]).c_str(), nullptr);
    CreateDirectoryA(record.c_str(), nullptr);
    SetRegString(HKEY_CURRENT_USER, std::string(FileExts) + "\\.JPG\\UserChoice", "Progid", "Other.jpg");
    SetRegString(HKEY_CURRENT_USER, std::string(FileExts) + "\\.PNG\\UserChoice", "Progid", "Other.png");
    StartInstallInto(installPath);
    ASSERT_TRUE(OnPage(5, 20 * Seconds)) << Join(VisibleChildren(window));
    Click(window, TypeBoxRects[0]);
    Click(window, TypeBoxRects[1]);
    Click(window, Next);
    ASSERT_TRUE(OnPage(16));
    Click(window, Next);
    HWND box = ExpectReport(reports::Associations, record, reports::SystemReason(ERROR_ACCESS_DENIED, false),
                            "cn-associations-failed.bmp", "filelink.txt is a folder");
    ASSERT_TRUE(box);
    EXPECT_EQ(setup->MessageBoxCount(), 1);
    ASSERT_TRUE(PressMessageBoxButton(box, IDOK));
    EXPECT_EQ(setup->WaitForExit(15 * Seconds), 0);
    EXPECT_EQ(RegString(HKEY_CURRENT_USER, std::string(FileExts) + "\\.JPG\\UserChoice", "Progid"), "Other.jpg");
    EXPECT_EQ(RegString(HKEY_CURRENT_USER, std::string(FileExts) + "\\.PNG\\UserChoice", "Progid"), "Other.png");
    EXPECT_EQ(RegString(HKEY_CURRENT_USER, std::string(FileExts) + "\\.JPEG\\UserChoice", "Progid"), "Pixmo.JPEG")
        << "an extension with nothing to keep is associated";
    EXPECT_EQ(RegString(HKEY_CLASSES_ROOT, "Pixmo.JPG\\shell\\Open\\Command", nullptr),
              "\"" + installPath + "\\Pixmo\\PixmoView.exe\" \"%1\"");
}

// ---- the copy's failures, in a prefix of their own ---------------------------

// Windows can't take read access away: the Unix mode can.
void ChangeMode(const std::string& path, const char* mode)
{
    const std::string unix = UnixPath(path);
    ASSERT_FALSE(unix.empty()) << path;
    ASSERT_TRUE(RunUnix(std::string("chmod ") + mode + " '" + unix + "'")) << path;
}

bool Readable(const std::string& path)
{
    std::string bytes;
    return kwtest::ReadFileBytes(path, &bytes);
}

std::vector<DWORD> ExplorerProcesses()
{
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (_stricmp(entry.szExeFile, "explorer.exe") == 0)
            ids.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Run through scripts/wine-isolated.sh: a 2 MB drive T:, and a wineserver
// that refuses root like any user, so read-only and unreadable files are
// what they say.
class CopyFailures : public WizardRun {
protected:
    // The failure report that must come now for target, checked against the
    // built-in texts of the current language and the system's reason, and
    // saved as an artefact under shot when one is named. Left open.
    HWND ExpectFailure(bool folder, const std::string& target, DWORD error, const char* shot, const char* where)
    {
        return ExpectReport(folder ? reports::FolderCreation : reports::FileCopy, target,
                            reports::SystemReason(error, english), shot, where);
    }

    // After a cancelled copy: none of the finishing steps ran.
    void CheckNothingRecorded(const std::string& installPath)
    {
        // The registry editor and the registration would have been started by now.
        Sleep(2 * Seconds);
        EXPECT_EQ(GetFileAttributesA((installPath + "\\" + cn["sub_dir"] + "\\install.txt").c_str()),
                  INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetFileAttributesA((SpecialFolder(CSIDL_PROGRAMS) + "\\" + cn["productfold"]).c_str()),
                  INVALID_FILE_ATTRIBUTES)
            << "start-menu folder made";
        EXPECT_EQ(GetFileAttributesA((SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "\\PixmoView.lnk").c_str()),
                  INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, "Software\\Pixmo", "InstallPath"), "<none>");
        EXPECT_EQ(RegString(HKEY_CURRENT_USER, "Software\\Pixmo\\ShellExtension", "Registered"), "<none>");
    }
};

// The drive fills up with a file bigger than it: told, asked again on
// Retry, and Cancel goes back to the folder page with nothing recorded and
// what was copied left in place. Another folder then installs whole.
TEST_F(CopyFailures, FullDriveCancelledThenAnotherFolder)
{
    ULARGE_INTEGER available, total;
    if (!GetDiskFreeSpaceExA("T:\\", &available, &total, nullptr))
        GTEST_SKIP() << "no small drive T: (scripts/wine-isolated.sh mounts one as root)";
    const std::string program = installer + "\\" + cn["productfold"] + "\\" + cn["sub_dir"];
    // Listed after the pictures and before the programs.
    ASSERT_TRUE(kwtest::WriteFileBytes(program + "\\media.bin", std::string(3 << 20, 'm')));
    ASSERT_LT(total.QuadPart, 3u << 20);
    const std::string full = "T:\\" + cn["productfold"];
    kwtest::RemoveTree(full);
    Start();
    ToFolderPage();
    ReplacePath(full);
    Click(window, Next);
    Answer(AskCreate, Notice, IDOK, "create on T:");

    const std::string target = full + "\\" + cn["sub_dir"] + "\\media.bin";
    HWND box = ExpectFailure(false, target, ERROR_DISK_FULL, "cn-copy-failed.bmp", "drive full");
    ASSERT_TRUE(box && PressMessageBoxButton(box, IDRETRY));
    box = ExpectFailure(false, target, ERROR_DISK_FULL, nullptr, "still full after Retry");
    ASSERT_TRUE(box && PressMessageBoxButton(box, IDCANCEL));
    ASSERT_TRUE(OnPage(3)) << Join(VisibleChildren(window));
    Sleep(250);
    SaveWindowShot(window, Artifact("cn-page3-after-cancel.bmp"));
    CheckNothingRecorded(full);
    std::string want, got;
    ASSERT_TRUE(kwtest::ReadFileBytes(program + "\\images\\1.ico", &want));
    EXPECT_TRUE(kwtest::ReadFileBytes(full + "\\" + cn["sub_dir"] + "\\images\\1.ico", &got) && got == want)
        << "what was copied before the failure must stay";
    EXPECT_EQ(GetFileAttributesA((full + "\\" + cn["sub_dir"] + "\\PixmoView.exe").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the copy went on after Cancel";
    EXPECT_TRUE(setup->Running());

    const std::string installPath = root.Path() + "\\second";
    CreateDirectoryA(installPath.c_str(), nullptr);
    ReplacePath(installPath);
    Click(window, Next);
    ASSERT_TRUE(OnPage(5, 20 * Seconds)) << Join(VisibleChildren(window));
    FinishFromTheFileTypes();
    CheckInstalled(installPath, cn);
}

// In English: a read-only shell-extension library from an earlier install
// is a failure like any other (Explorer left running, the old library not
// unregistered); a file where a folder goes, a read-only file and an
// unreadable source file are each told, asked again while the cause is
// there, and copied once it is removed.
TEST_F(CopyFailures, ReadOnlyAndUnreadableFilesRetriedOnceFixed)
{
    const std::string installPath = root.Path() + "\\earlier";
    const std::string program = installPath + "\\" + en["sub_dir"];
    const std::string product = installer + "\\" + en["productfold"];
    CreateDirectoryA(installPath.c_str(), nullptr);
    CreateDirectoryA(program.c_str(), nullptr);
    const std::string library = program + "\\PixmoShellEx.dll";
    ASSERT_TRUE(CopyFileA((product + "\\" + en["sub_dir"] + "\\PixmoShellEx.dll").c_str(), library.c_str(), FALSE));
    ASSERT_TRUE(SetFileAttributesA(library.c_str(), FILE_ATTRIBUTE_READONLY));
    // Unregistering the old library would take this key with it.
    SetRegString(HKEY_CURRENT_USER, "Software\\Pixmo\\ShellExtension", "Earlier", "1");
    const std::string inTheWay = program + "\\plugins";
    ASSERT_TRUE(kwtest::WriteFileBytes(inTheWay, "a file where a folder goes"));
    const std::string readme = program + "\\readme.txt";
    ASSERT_TRUE(kwtest::WriteFileBytes(readme, "earlier"));
    ASSERT_TRUE(SetFileAttributesA(readme.c_str(), FILE_ATTRIBUTE_READONLY));
    const std::string unreadable = product + "\\Samples\\about.txt";
    ChangeMode(unreadable, "000");
    ASSERT_FALSE(Readable(unreadable)) << "root is not refused: run through scripts/wine-isolated.sh";

    Start();
    const std::vector<DWORD> explorers = ExplorerProcesses();
    SwitchToEnglish();
    ToFolderPage();
    ReplacePath(installPath);
    Click(window, Next);

    HWND box = ExpectFailure(false, library, ERROR_ACCESS_DENIED, "en-copy-failed.bmp", "read-only library");
    ASSERT_TRUE(box && PressMessageBoxButton(box, IDRETRY));
    box = ExpectFailure(false, library, ERROR_ACCESS_DENIED, nullptr, "library still read-only");
    EXPECT_EQ(ExplorerProcesses(), explorers) << "Explorer stopped for a library that is not in use";
    EXPECT_EQ(RegString(HKEY_CURRENT_USER, "Software\\Pixmo\\ShellExtension", "Earlier"), "1")
        << "the old library was unregistered";
    SetFileAttributesA(library.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(box && PressMessageBoxButton(box, IDRETRY));

    box = ExpectFailure(true, inTheWay, ERROR_ALREADY_EXISTS, "en-folder-failed.bmp", "a file where a folder goes");
    DeleteFileA(inTheWay.c_str());
    ASSERT_TRUE(box && PressMessageBoxButton(box, IDRETRY));
    box = ExpectFailure(false, readme, ERROR_ACCESS_DENIED, nullptr, "read-only file");
    SetFileAttributesA(readme.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(box && PressMessageBoxButton(box, IDRETRY));
    box = ExpectFailure(false, installPath + "\\Samples\\about.txt", ERROR_ACCESS_DENIED, nullptr, "unreadable source");
    ChangeMode(unreadable, "644");
    ASSERT_TRUE(Readable(unreadable));
    ASSERT_TRUE(box && PressMessageBoxButton(box, IDRETRY));

    ASSERT_TRUE(OnPage(5, 20 * Seconds)) << Join(VisibleChildren(window));
    EXPECT_EQ(setup->WaitForMessageBox(0), nullptr);
    FinishFromTheFileTypes();
    CheckInstalled(installPath, en);
}

// Unix modes put back when a test ends, whatever it ran into.
class ModeScope {
public:
    ModeScope(const std::string& path, const char* mode, const char* restore) : path(path), restore(restore)
    {
        ChangeMode(path, mode);
    }
    ~ModeScope() { ChangeMode(path, restore); }

private:
    std::string path;
    const char* restore;
};

// A registry template that can't be read is a start-up problem like a
// missing one: told by name, no wizard, exit code 1.
TEST_F(CopyFailures, UnreadableRegistryTemplateRefusedAtTheStart)
{
    const std::string reg = installer + "\\setup.reg";
    ModeScope unreadable(reg, "000", "644");
    ASSERT_FALSE(Readable(reg)) << "root is not refused: run through scripts/wine-isolated.sh";
    setup.reset(new SetupProcess());
    ASSERT_TRUE(setup->Start(installer));
    HWND box = setup->WaitForMessageBox(20 * Seconds);
    ASSERT_NE(box, nullptr) << "no start-up message";
    EXPECT_EQ(MessageBoxText(box), startup::Message({startup::Line(startup::Texts().missingFile, reg)}));
    EXPECT_EQ(WindowText(box), startup::Texts().caption);
    EXPECT_EQ(setup->WaitForWindow(0), nullptr) << "the wizard opened";
    Sleep(250);
    SaveWindowShot(box, Artifact("startup-unreadable-registry-template-cp936.bmp"));
    EXPECT_TRUE(PressMessageBoxButton(box, IDOK));
    EXPECT_EQ(setup->WaitForExit(10 * Seconds), 1);
}

// Setup run from read-only media: the filled-in template goes to the
// temporary folder and is imported from there, so the install path is
// recorded; nothing is written into the setup folder.
TEST_F(CopyFailures, ReadOnlySetupFolderImportsFromTheTemporaryFolder)
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string copy = std::string(temp) + "setup_temp.reg";
    DeleteFileA(copy.c_str());
    const std::string installPath = root.Path() + "\\from temp";
    CreateDirectoryA(installPath.c_str(), nullptr);
    ModeScope readOnly(installer, "555", "755");
    ASSERT_FALSE(kwtest::WriteFileBytes(installer + "\\probe.txt", "x"))
        << "root is not refused: run through scripts/wine-isolated.sh";
    StartInstallInto(installPath);
    ASSERT_TRUE(OnPage(5, 20 * Seconds)) << Join(VisibleChildren(window));
    EXPECT_EQ(setup->WaitForMessageBox(0), nullptr);
    FinishFromTheFileTypes();
    CheckInstalled(installPath, cn);
    EXPECT_EQ(GetFileAttributesA((installer + "\\setup_temp.reg").c_str()), INVALID_FILE_ATTRIBUTES);
    std::string filled;
    EXPECT_TRUE(kwtest::ReadFileBytes(copy, &filled));
    EXPECT_NE(filled.find("\\\\from temp\"\r\n"), std::string::npos) << "not this install's copy: " << filled;
    DeleteFileA(copy.c_str());
}

// The root of drive T: typed as "T:\": recorded as "T:\" (not "T:", the
// current folder of T:), every path below it with one separator. The drive
// fills up exactly with the copy, so the uninstaller's record can't be
// written: told with Retry and Cancel, asked again while the drive is full,
// written whole once there is room.
TEST_F(CopyFailures, DriveRootTypedAndItsRecordOnAFullDrive)
{
    ULARGE_INTEGER available, total;
    if (!GetDiskFreeSpaceExA("T:\\", &available, &total, nullptr))
        GTEST_SKIP() << "no small drive T: (scripts/wine-isolated.sh mounts one as root)";
    kwtest::RemoveTree("T:\\" + cn["sub_dir"]);
    const std::string filler = "T:\\filler.bin";
    DeleteFileA(filler.c_str());
    ASSERT_TRUE(GetDiskFreeSpaceExA("T:\\", &available, &total, nullptr));
    // The drive keeps whole 4 KiB pages; folders take none.
    const std::string product = installer + "\\" + cn["productfold"];
    std::vector<TreeEntry> tree;
    ListTree(product, "", &tree);
    unsigned long long pages = 0;
    for (const TreeEntry& e : tree) {
        std::string bytes;
        if (!e.folder && kwtest::ReadFileBytes(product + "\\" + e.name, &bytes))
            pages += (bytes.size() + 4095) / 4096;
    }
    ASSERT_GT(available.QuadPart, pages * 4096);
    ASSERT_TRUE(kwtest::WriteFileBytes(filler, std::string(available.QuadPart - pages * 4096, 'f')));

    Start();
    ToFolderPage();
    ReplacePath("T:\\");
    Click(window, Next);
    const std::string record = "T:\\" + cn["sub_dir"] + "\\install.txt";
    HWND box = ExpectReport(reports::InstallRecord, record, reports::SystemReason(ERROR_DISK_FULL, false),
                            "cn-record-failed.bmp", "drive full at the record");
    ASSERT_TRUE(box && PressMessageBoxButton(box, IDRETRY));
    box = ExpectReport(reports::InstallRecord, record, reports::SystemReason(ERROR_DISK_FULL, false), nullptr,
                       "still full after Retry");
    EXPECT_EQ(GetFileAttributesA(record.c_str()), INVALID_FILE_ATTRIBUTES) << "a cut record was left";
    DeleteFileA(filler.c_str());
    ASSERT_TRUE(box && PressMessageBoxButton(box, IDRETRY));
    ASSERT_TRUE(OnPage(5, 20 * Seconds)) << Join(VisibleChildren(window));
    FinishFromTheFileTypes();

    // "T:" joined with one separator gives every path below the root.
    CheckTreeCopied("T:");
    CheckRecordAndLinks("T:", cn);
    CheckInstallPathRecorded("T:\\");
    CheckShellExtensionRegistered("T:\\Pixmo\\PixmoShellEx.dll");
    kwtest::RemoveTree("T:\\" + cn["sub_dir"]);
}

} // namespace
