// The real Setup.exe in broken copies of the staged installer folder: it
// must say what is missing in a message box, show no wizard, end with a
// non-zero code and leave the folder and the machine as they were. Runs
// under 936 (Chinese message) and 1252 (English message); a screenshot of
// each box is kept among the artefacts.
#include "StartupChecks.h"
#include "WizardDriver.h"
#include "KwTestFiles.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace wizard;
using startup::Line;

namespace {

const int Seconds = 1000;

std::string SpecialFolder(int id)
{
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, id, nullptr, 0, path);
    return path;
}

// Every entry below folder with its size, so that any file made, changed or
// removed shows.
void Snapshot(const std::string& folder, std::map<std::string, DWORD>* entries)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        (*entries)[folder + "\\" + name] = found.nFileSizeLow;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            Snapshot(folder + "\\" + name, entries);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Artifact(const std::string& name)
{
    const std::string folder = kwtest::EnvPath("KW_ARTIFACTS") + "\\wizard";
    CreateDirectoryA(kwtest::EnvPath("KW_ARTIFACTS").c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\" + name;
}

// The table without the line of key.
void DropKey(const std::string& path, const std::string& key)
{
    std::string text, kept;
    kwtest::ReadFileBytes(path, &text);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        if (text.compare(start, key.size() + 1, key + "=") != 0)
            kept += text.substr(start, end - start);
        start = end;
    }
    kwtest::WriteFileBytes(path, kept);
}

// A file 260 bytes deep in the product's program folder, below folders of
// ordinary names that each still fit.
std::string DeepFile(const std::string& installer)
{
    std::string path = installer + "\\Pixmo\\Pixmo";
    for (int level = 1; path.size() + 41 <= 240; ++level)
        path += "\\level" + std::to_string(level) + "-of-the-nested-sample-folders-" + std::string(3, 'a' + level);
    return path + "\\" + std::string(260 - path.size() - 1, 'n');
}

void MakeDeepFile(const std::string& installer)
{
    const std::string file = DeepFile(installer);
    for (size_t slash = (installer + "\\Pixmo\\Pixmo").size(); (slash = file.find('\\', slash + 1)) != std::string::npos;)
        CreateDirectoryW(startup::LongPathForm(file.substr(0, slash)).c_str(), nullptr);
    startup::MakeLongFile(file);
}

struct RefusalCase {
    const char* name; // also the screenshot's name
    std::function<void(const std::string& installer)> damage;
    std::function<std::vector<std::string>(const std::string& installer)> lines;
};

} // namespace

// Catches a start-up that ends silently with 0, that opens the wizard on a
// fake product (the setup folder scanned as the product, shortcuts to a
// missing program), or that names the wrong file, key or path.
TEST(StartupRefusal, SetupExeTellsWhatIsMissingAndTouchesNothing)
{
    const startup::RefusalTexts& t = startup::Texts();
    const std::string cn = "setup_cn.properties", en = "setup_en.properties";
    const RefusalCase cases[] = {
        {"no-chinese-table", [&](const std::string& dir) { DeleteFileA((dir + "\\" + cn).c_str()); },
         [&](const std::string& dir) { return std::vector<std::string>{Line(t.missingFile, dir + "\\" + cn)}; }},
        {"no-english-table", [&](const std::string& dir) { DeleteFileA((dir + "\\" + en).c_str()); },
         [&](const std::string& dir) { return std::vector<std::string>{Line(t.missingFile, dir + "\\" + en)}; }},
        {"empty-chinese-table", [&](const std::string& dir) { kwtest::WriteFileBytes(dir + "\\" + cn, ""); },
         [&](const std::string&) {
             std::vector<std::string> lines;
             for (const char* key : startup::kPathKeys)
                 lines.push_back(Line(t.missingKey, cn, key));
             return lines;
         }},
        {"junk-english-table",
         [&](const std::string& dir) {
             std::string junk;
             for (int i = 0; i < 2048; ++i)
                 junk += static_cast<char>((i * 7919) & 0xFF);
             kwtest::WriteFileBytes(dir + "\\" + en, junk);
         },
         [&](const std::string&) {
             std::vector<std::string> lines;
             for (const char* key : startup::kPathKeys)
                 lines.push_back(Line(t.missingKey, en, key));
             return lines;
         }},
        {"no-registry-template", [&](const std::string& dir) { DeleteFileA((dir + "\\setup.reg").c_str()); },
         [&](const std::string& dir) { return std::vector<std::string>{Line(t.missingFile, dir + "\\setup.reg")}; }},
        {"no-productfold", [&](const std::string& dir) { DropKey(dir + "\\" + cn, "productfold"); },
         [&](const std::string&) { return std::vector<std::string>{Line(t.missingKey, cn, "productfold")}; }},
        {"product-path-too-long", [&](const std::string& dir) { MakeDeepFile(dir); },
         [&](const std::string& dir) { return std::vector<std::string>{Line(t.tooLong, DeepFile(dir))}; }},
    };
    const std::string menuFolder = SpecialFolder(CSIDL_PROGRAMS) + "\\Pixmo";
    const std::string defaultFolder = SpecialFolder(CSIDL_PROGRAM_FILES) + "\\Pixmo";
    const std::string codePage = std::to_string(GetACP());
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        kwtest::ScratchFolder root("kwrefusal");
        const std::string installer = root / "installer";
        ASSERT_TRUE(kwtest::CopyTree(StagedInstaller(), installer));
        c.damage(installer);
        std::map<std::string, DWORD> before, after;
        Snapshot(root.Path(), &before);
        const bool menuBefore = Exists(menuFolder), defaultBefore = Exists(defaultFolder);

        SetupProcess setup;
        ASSERT_TRUE(setup.Start(installer));
        HWND box = setup.WaitForMessageBox(20 * Seconds);
        ASSERT_NE(box, nullptr) << "no message";
        Sleep(300);
        SaveWindowShot(box, Artifact("startup-" + std::string(c.name) + "-cp" + codePage + ".bmp"));
        EXPECT_EQ(MessageBoxText(box), startup::Message(c.lines(installer)));
        EXPECT_EQ(WindowText(box), t.caption);
        EXPECT_EQ(setup.WaitForWindow(0), nullptr) << "the wizard opened";
        EXPECT_TRUE(PressMessageBoxButton(box, IDOK));
        EXPECT_EQ(setup.WaitForExit(10 * Seconds), 1);

        Snapshot(root.Path(), &after);
        EXPECT_EQ(after, before) << "the installer folder changed";
        EXPECT_EQ(Exists(menuFolder), menuBefore);
        EXPECT_EQ(Exists(defaultFolder), defaultBefore);
    }
}
