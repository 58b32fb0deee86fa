// The install steps that need no window, driven directly: the registry
// template copy and its import by the real registry editor, process start
// by full path with quoted arguments, the file-type keys on Windows 7 and on
// another version, the uninstaller's record, shell links, drive rows, the
// copy of one product entry with its failure report, and the typed folder.
#include "SetupReports.h"
#include "SetupState.h"
#include "SetupSteps.h"
#include "SetupSystem.h"
#include "KwTestFiles.h"
#include "ReportChecks.h"

#include "foundation/KwSystem.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace KwSDK;

namespace {

const char TestKey[] = "Software\\PixmoWizardTest";
const char FileExts[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";

std::string Folder(const std::string& path)
{
    return path.substr(0, path.find_last_of('\\'));
}

std::string RecorderPath()
{
    return Folder(kwtest::SelfPath()) + "\\setup_recorder.exe";
}

// The string value, or "<none>" when the key or value is absent.
std::string RegString(HKEY root, const std::string& key, const char* name)
{
    char value[1024] = {};
    DWORD size = sizeof value - 1;
    DWORD type = 0;
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
        return "<none>";
    const LONG read = RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(opened);
    if (read != ERROR_SUCCESS || type != REG_SZ)
        return "<none>";
    return value;
}

bool KeyExists(HKEY root, const std::string& key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

void DeleteTree(HKEY root, const std::string& key)
{
    RegDeleteTreeA(root, key.c_str());
    RegDeleteKeyA(root, key.c_str());
}

// A language table of the installer's own keys for one test.
class TableScope {
public:
    TableScope()
    {
        table.Set("regist_root", "$INSTALL_PATH$");
        table.Set("sub_dir", "Pixmo");
        table.Set("uninstall_regkey", "Software\\Pixmo");
        saved = CurrentProperties;
        CurrentProperties = &table;
    }
    ~TableScope() { CurrentProperties = saved; }
    KwProperties table;

private:
    KwProperties* saved;
};

// ---- registry template ----------------------------------------------------

struct TemplateCase {
    const char* name;
    std::string input;
    const char* token;
    const char* installPath;
    std::string expected;
};

// Each row would catch: a token left in place, a line end lost or changed,
// a last line dropped, backslashes not doubled, an empty token looping.
TEST(RegistryTemplate, CopiesLineByLineWithTheTokenReplaced)
{
    const TemplateCase cases[] = {
        {"token twice in a line", "\"A\"=\"$P$\\\\x;$P$\"\r\n", "$P$", "C:\\Program Files\\Pixmo",
         "\"A\"=\"C:\\\\Program Files\\\\Pixmo\\\\x;C:\\\\Program Files\\\\Pixmo\"\r\n"},
        {"lines without token byte for byte", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\X]\n\"v\"=dword:1\r\n", "$P$",
         "C:\\P", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\X]\n\"v\"=dword:1\r\n"},
        {"last line without line feed", "a\r\nlast=$P$", "$P$", "D:\\Apps\\Pixmo", "a\r\nlast=D:\\\\Apps\\\\Pixmo"},
        {"empty template", "", "$P$", "C:\\P", ""},
        {"empty token copies unchanged", "x=$P$\r\n", "", "C:\\P", "x=$P$\r\n"},
        {"path of a drive root", "p=$P$\r\n", "$P$", "E:\\", "p=E:\\\\\r\n"},
    };
    kwtest::ScratchFolder dir("kwreg");
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const TemplateCase& c = cases[i];
        const std::string in = dir / "setup.reg";
        const std::string out = dir / "setup_temp.reg";
        ASSERT_TRUE(kwtest::WriteFileBytes(in, c.input));
        unsigned long error = 1;
        EXPECT_EQ(TranslateRegTemplate(in.c_str(), out.c_str(), c.installPath, c.token, &error), TEMPLATE_COPIED)
            << "row " << i << ": " << c.name;
        EXPECT_EQ(error, 0u) << "row " << i;
        std::string got;
        EXPECT_TRUE(kwtest::ReadFileBytes(out, &got)) << "row " << i;
        EXPECT_EQ(got, c.expected) << "row " << i << ": " << c.name;
    }
}

// A folder named with the GBK character \x8C\x5C has a trail byte equal to
// the backslash: doubled, the registry editor reads another path. Under 1252
// the same bytes are a character and a real backslash, which is doubled.
TEST(RegistryTemplate, DoublesOnlyRealBackslashesOfADoubleByteFolder)
{
    const struct {
        const char* installPath;
        std::string expected936;
        std::string expected1252;
    } rows[] = {
        {"D:\\\x8C\x5C\\Pixmo", "D:\\\\\x8C\x5C\\\\Pixmo", "D:\\\\\x8C\\\\\\\\Pixmo"},
        {"D:\\Apps\\\x8C\x5C", "D:\\\\Apps\\\\\x8C\x5C", "D:\\\\Apps\\\\\x8C\\\\"},
        {"C:\\\xD6\xD0\x8C\x5C\x8C\x5C\\x", "C:\\\\\xD6\xD0\x8C\x5C\x8C\x5C\\\\x",
         "C:\\\\\xD6\xD0\x8C\\\\\x8C\\\\\\\\x"},
    };
    const bool gbk = GetACP() == 936;
    kwtest::ScratchFolder dir("kwreg");
    const std::string in = dir / "setup.reg";
    const std::string out = dir / "setup_temp.reg";
    ASSERT_TRUE(kwtest::WriteFileBytes(in, "\"Path\"=\"$P$\"\r\n"));
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        unsigned long error = 1;
        EXPECT_EQ(TranslateRegTemplate(in.c_str(), out.c_str(), rows[i].installPath, "$P$", &error), TEMPLATE_COPIED)
            << "row " << i;
        std::string got;
        EXPECT_TRUE(kwtest::ReadFileBytes(out, &got)) << "row " << i;
        EXPECT_EQ(got, "\"Path\"=\"" + (gbk ? rows[i].expected936 : rows[i].expected1252) + "\"\r\n") << "row " << i;
    }
}

// A missing template must leave an old copy alone and say why, else the
// editor would import the earlier run's folder; a copy that can't be made
// names the system's reason too.
TEST(RegistryTemplate, FailuresSayWhichSideAndWhy)
{
    kwtest::ScratchFolder dir("kwreg");
    ASSERT_TRUE(kwtest::WriteFileBytes(dir / "setup_temp.reg", "old"));
    ASSERT_TRUE(kwtest::WriteFileBytes(dir / "template.reg", "x=$P$\r\n"));
    const struct {
        const char* name;
        std::string input, output;
        int result;
        unsigned long error;
    } rows[] = {
        {"template missing", dir / "setup.reg", dir / "setup_temp.reg", TEMPLATE_UNREADABLE, ERROR_FILE_NOT_FOUND},
        {"template is a folder", dir.Path(), dir / "setup_temp.reg", TEMPLATE_UNREADABLE, ERROR_ACCESS_DENIED},
        {"copy's folder missing", dir / "template.reg", dir / "missing\\setup_temp.reg", TEMPLATE_COPY_UNWRITABLE,
         ERROR_PATH_NOT_FOUND},
        {"copy is a folder", dir / "template.reg", dir.Path(), TEMPLATE_COPY_UNWRITABLE, ERROR_ACCESS_DENIED},
    };
    for (const auto& row : rows) {
        unsigned long error = 0;
        EXPECT_EQ(TranslateRegTemplate(row.input.c_str(), row.output.c_str(), "C:\\P", "$P$", &error), row.result)
            << row.name;
        EXPECT_EQ(error, row.error) << row.name;
    }
    std::string got;
    ASSERT_TRUE(kwtest::ReadFileBytes(dir / "setup_temp.reg", &got));
    EXPECT_EQ(got, "old");
}

// The real registry editor imports the filled-in copy: from the setup
// folder, or from the temporary folder where the setup folder's copy can't
// be written (read-only media). A stale copy is never imported; a template
// that can't be read and a copy that can be written nowhere are reported
// with the file they concern. A "regedit.exe" planted beside the installer
// never runs.
TEST(RegistryTemplate, ImportRunsTheSystemEditorOnAFreshCopyWhereItCanBeWritten)
{
    TableScope scope;
    DeleteTree(HKEY_CURRENT_USER, TestKey);
    kwtest::ScratchFolder dir("kw reg import");
    kwtest::ScratchFolder temp("kw reg temp");
    const KwString savedDir = SetupDir;
    SetupDir = (dir.Path() + "\\").c_str();
    char savedTmp[MAX_PATH] = {};
    GetEnvironmentVariableA("TMP", savedTmp, MAX_PATH);
    SetEnvironmentVariableA("TMP", temp.Path().c_str());

    const std::string planted = Folder(kwtest::SelfPath()) + "\\regedit.exe";
    ASSERT_TRUE(CopyFileA(RecorderPath().c_str(), planted.c_str(), FALSE));
    const std::string log = dir / "recorder.log";
    SetEnvironmentVariableA("KW_RECORDER_LOG", log.c_str());
    const auto import = [](const std::string& key) {
        return "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\PixmoWizardTest\\" + key +
               "]\r\n\"Path\"=\"$INSTALL_PATH$\\\\Pixmo\"\r\n";
    };
    const std::string stale = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\PixmoWizardTest\\Stale]\r\n"
                              "\"Path\"=\"stale\"\r\n";
    int report = 0;
    KwString file;

    // No template, an old copy present.
    ASSERT_TRUE(kwtest::WriteFileBytes(dir / "setup_temp.reg", stale));
    EXPECT_EQ(ImportRegTemplate("", "C:\\Fresh", &report, &file), static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(report, REPORT_REGISTRY_TEMPLATE);
    EXPECT_EQ(std::string(file.data), dir / "setup.reg");

    // A template, but the setup folder's copy can't be written (a folder
    // stands in its place; read-only files hold only for a user that is not
    // root, as the wizard's test shows): the temporary folder's is imported.
    ASSERT_TRUE(kwtest::WriteFileBytes(dir / "setup_x.reg", import("FromTemp")));
    ASSERT_TRUE(CreateDirectoryA((dir / "setup_temp_x.reg").c_str(), nullptr));
    EXPECT_EQ(ImportRegTemplate("_x", "C:\\Temp Copy", &report, &file), 0u);
    std::string copy;
    EXPECT_TRUE(kwtest::ReadFileBytes(temp / "setup_temp_x.reg", &copy));
    EXPECT_NE(copy.find("C:\\\\Temp Copy\\\\Pixmo"), std::string::npos) << copy;

    // Writable nowhere: the temporary folder's copy is the one named.
    SetEnvironmentVariableA("TMP", (temp / "missing").c_str());
    EXPECT_EQ(ImportRegTemplate("_x", "C:\\Nowhere", &report, &file), static_cast<unsigned long>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(report, REPORT_REGISTRY_COPY);
    EXPECT_EQ(std::string(file.data), temp / "missing\\setup_temp_x.reg");

    // A template and a writable copy: imported from the setup folder.
    ASSERT_TRUE(kwtest::WriteFileBytes(dir / "setup_y.reg", import("Import")));
    EXPECT_EQ(ImportRegTemplate("_y", "C:\\Program Files\\Fresh", &report, &file), 0u);
    EXPECT_EQ(std::string(file.data), dir / "setup_temp_y.reg");

    const struct {
        const char* key;
        const char* path;
    } imported[] = {{"FromTemp", "C:\\Temp Copy\\Pixmo"}, {"Import", "C:\\Program Files\\Fresh\\Pixmo"}};
    for (const auto& row : imported) {
        std::string value;
        for (int waited = 0; waited < 20000 && value != row.path; waited += 100) {
            Sleep(100);
            value = RegString(HKEY_CURRENT_USER, std::string(TestKey) + "\\" + row.key, "Path");
        }
        EXPECT_EQ(value, row.path) << row.key;
    }
    Sleep(2000);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::string(TestKey) + "\\Stale"));
    std::string recorded;
    kwtest::ReadFileBytes(log, &recorded);
    EXPECT_EQ(recorded, "") << "a planted regedit.exe ran";

    DeleteFileA(planted.c_str());
    SetEnvironmentVariableA("KW_RECORDER_LOG", nullptr);
    SetEnvironmentVariableA("TMP", savedTmp[0] ? savedTmp : nullptr);
    SetupDir = savedDir;
    DeleteTree(HKEY_CURRENT_USER, TestKey);
}

// ---- starting programs -----------------------------------------------------

// A program in a folder with blanks starts, and a path with blanks reaches
// it as one argument.
TEST(RunCommand, QuotesTheProgramAndTheArguments)
{
    kwtest::ScratchFolder dir("kw run");
    const std::string program = dir / "rec.exe";
    ASSERT_TRUE(CopyFileA(RecorderPath().c_str(), program.c_str(), FALSE));
    const std::string log = dir / "recorder.log";
    SetEnvironmentVariableA("KW_RECORDER_LOG", log.c_str());
    EXPECT_EQ(RunCommand(program.c_str(), "/s " + QuoteArgument("C:\\a b\\c.reg")), 1);
    std::string recorded;
    for (int waited = 0; waited < 10000 && recorded.empty(); waited += 100) {
        Sleep(100);
        kwtest::ReadFileBytes(log, &recorded);
    }
    EXPECT_EQ(recorded, program + "\t\"" + program + "\" /s \"C:\\a b\\c.reg\"\r\n");
    SetEnvironmentVariableA("KW_RECORDER_LOG", nullptr);
    EXPECT_EQ(RunCommand((dir / "missing.exe").c_str(), ""), 0);
}

// A program waited for gives its exit code; one that can't start gives the
// system's reason; one still running when the wait ends is reported so.
TEST(RunCommand, WaitedForWithItsExitCode)
{
    const KwString shell = SystemFolderProgram("cmd.exe");
    const struct {
        const char* name;
        KwString program;
        const char* arguments;
        unsigned long waitMs;
        int outcome;
        unsigned long result;
    } rows[] = {
        {"exit code 3", shell, "/c exit 3", 30000, PROCESS_ENDED, 3},
        {"exit code 0", shell, "/c exit 0", 30000, PROCESS_ENDED, 0},
        {"missing program", "C:\\no such folder\\tool.exe", "", 30000, PROCESS_NOT_STARTED, ERROR_PATH_NOT_FOUND},
        {"no time to end", shell, "/c exit 0", 0, PROCESS_TIMED_OUT, 0},
    };
    for (const auto& row : rows) {
        unsigned long result = 12345;
        EXPECT_EQ(RunAndWait(row.program, row.arguments, row.waitMs, &result), row.outcome) << row.name;
        if (row.outcome != PROCESS_TIMED_OUT) {
            EXPECT_EQ(result, row.result) << row.name;
        }
    }
}

// The system tools are named by full paths in the system's folders, never
// left to a search that starts in the installer's folder.
TEST(RunCommand, SystemProgramsHaveFullPaths)
{
    char windows[MAX_PATH], system[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    GetSystemDirectoryA(system, MAX_PATH);
    EXPECT_EQ(std::string(WindowsFolderProgram("regedit.exe").data), std::string(windows) + "\\regedit.exe");
    EXPECT_EQ(std::string(WindowsFolderProgram("explorer.exe").data), std::string(windows) + "\\explorer.exe");
    EXPECT_EQ(std::string(SystemFolderProgram("regsvr32.exe").data), std::string(system) + "\\regsvr32.exe");
    const std::string browser = BrowserProgram().data;
    EXPECT_NE(browser.find(":\\"), std::string::npos) << browser;
    EXPECT_NE(GetFileAttributesA(browser.c_str()), INVALID_FILE_ATTRIBUTES) << browser;
    EXPECT_EQ(std::string(FinishPageAddress().data).substr(std::string(FinishPageAddress().data).size() - 14),
              "setup.jsp?pd=1");
}

// ---- file-type associations ------------------------------------------------

struct Expected {
    HKEY root;
    std::string key;
    const char* name;
    std::string data; // "<none>" when it must be absent
};

void ExpectValues(const std::vector<Expected>& rows, const char* version)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        const Expected& e = rows[i];
        EXPECT_EQ(RegString(e.root, e.key, e.name), e.data)
            << version << " row " << i << ": " << e.key << " " << (e.name ? e.name : "(default)");
    }
}

// Nothing of an earlier run of a test extension may answer for this one.
void ForgetExtension(const std::string& ext)
{
    DeleteTree(HKEY_CLASSES_ROOT, ext);
    DeleteTree(HKEY_CLASSES_ROOT, "Pixmo" + ext);
    DeleteTree(HKEY_CURRENT_USER, std::string(FileExts) + "\\" + ext);
}

// Where an extension's earlier association is found: its default value in
// the classes root on XP, the per-user choice on 7.
struct EarlierPlace {
    int version;
    HKEY root;
    std::string key;
    const char* name;
};

std::vector<EarlierPlace> EarlierPlaces(const std::string& ext)
{
    return {{WINDOWS_XP, HKEY_CLASSES_ROOT, ext, nullptr},
            {WINDOWS_7, HKEY_CURRENT_USER, std::string(FileExts) + "\\" + ext + "\\UserChoice", "Progid"}};
}

// Another program's association, planted where the installer finds it.
void PlantValue(HKEY root, const std::string& key, const char* name, DWORD type, const char* data)
{
    HKEY opened;
    ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr),
              ERROR_SUCCESS)
        << key;
    RegSetValueExA(opened, name, 0, type, reinterpret_cast<const BYTE*>(data), lstrlenA(data) + 1);
    RegCloseKey(opened);
}

// The keys of one extension on Windows 7 (per-user choice, default value
// untouched) and on XP (default value replaced, the old one kept in
// filelink.txt); the user-choice path is made even where its parents are missing.
TEST(Associations, KeysAndPreviousValuesByVersion)
{
    kwtest::ScratchFolder dir("kwassoc");
    const std::string program = dir.Path() + "\\Pixmo\\";
    CreateDirectoryA(program.c_str(), nullptr);
    const std::string install = dir.Path();
    const std::string viewer = install + "\\Pixmo";
    const std::string ext = ".KWWIZA";
    const std::string progid = "Pixmo" + ext;
    HKEY classes = HKEY_CLASSES_ROOT, user = HKEY_CURRENT_USER;
    DeleteTree(classes, ext);
    DeleteTree(classes, progid);
    DeleteTree(user, std::string(FileExts) + "\\" + ext);
    // Another program owned the extension before.
    HKEY key;
    ASSERT_EQ(RegCreateKeyA(classes, ext.c_str(), &key), ERROR_SUCCESS);
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("Other.Image"), 12);
    RegCloseKey(key);

    const std::vector<Expected> common = {
        {classes, ext + "\\OpenWithProgids", progid.c_str(), ""},
        {classes, progid, nullptr, "KWWIZA Image"},
        {classes, progid + "\\DefaultIcon", nullptr, viewer + "\\images\\KWWIZA.ico,0"},
        {classes, progid + "\\FriendlyTypeName", nullptr, "@C:\\WINDOWS\\system32\\mspaint.exe,-59419"},
        {classes, progid + "\\shell", nullptr, "Open"},
        {classes, progid + "\\shell\\Open", nullptr, "Open with Pixmo"},
        {classes, progid + "\\shell\\Open\\Command", nullptr, "\"" + viewer + "\\PixmoView.exe\" \"%1\""},
    };

    EXPECT_EQ(RegisterFileType(ext.c_str(), install.c_str(), program.c_str(), WINDOWS_7), 0u);
    ExpectValues(common, "7");
    ExpectValues({{classes, ext, nullptr, "Other.Image"},
                  {classes, ext, "PerceivedType", "<none>"},
                  {user, std::string(FileExts) + "\\" + ext + "\\UserChoice", "Progid", progid}},
                 "7");
    std::string record;
    EXPECT_FALSE(kwtest::ReadFileBytes(program + "filelink.txt", &record)) << "no previous choice, no line";

    EXPECT_EQ(RegisterFileType(ext.c_str(), install.c_str(), program.c_str(), WINDOWS_XP), 0u);
    ExpectValues(common, "XP");
    ExpectValues({{classes, ext, nullptr, progid},
                  {classes, ext, "PerceivedType", "image"},
                  {classes, ext, "Content Type", "image/KWWIZA"},
                  {classes, ext + "\\UndoClass", nullptr, "Paint.Picture"}},
                 "XP");
    // A second run on 7 finds its own progid as the user's choice.
    RegisterFileType(ext.c_str(), install.c_str(), program.c_str(), WINDOWS_7);
    ASSERT_TRUE(kwtest::ReadFileBytes(program + "filelink.txt", &record));
    EXPECT_EQ(record, ".KWWIZA=Other.Image\r\n.KWWIZA=" + progid + "\r\n");

    DeleteTree(classes, ext);
    DeleteTree(classes, progid);
    DeleteTree(user, std::string(FileExts) + "\\" + ext);
}

// Another program may have stored its association as an expandable string;
// read as "" it was lost from filelink.txt and the uninstaller could not
// give it back. Both places the old value comes from: the extension's
// default (XP) and the per-user choice (7).
TEST(Associations, ExpandableEarlierValuesAreKept)
{
    kwtest::ScratchFolder dir("kwassoc");
    const std::string program = dir.Path() + "\\Pixmo\\";
    CreateDirectoryA(program.c_str(), nullptr);
    const std::vector<EarlierPlace> rows = EarlierPlaces(".KWWIZX");
    for (size_t i = 0; i < rows.size(); ++i) {
        ForgetExtension(".KWWIZX");
        DeleteFileA((program + "filelink.txt").c_str());
        PlantValue(rows[i].root, rows[i].key, rows[i].name, REG_EXPAND_SZ, "Other.Expand");
        RegisterFileType(".KWWIZX", dir.Path().c_str(), program.c_str(), rows[i].version);
        std::string record;
        EXPECT_TRUE(kwtest::ReadFileBytes(program + "filelink.txt", &record)) << "row " << i;
        EXPECT_EQ(record, ".KWWIZX=Other.Expand\r\n") << "row " << i;
    }
    ForgetExtension(".KWWIZX");
}

// Where filelink.txt can't be written (here a folder stands in its place)
// the earlier association stays, on either version, with the reason given;
// the viewer's own keys are written all the same.
TEST(Associations, EarlierValueKeptWhenItCantBeSaved)
{
    kwtest::ScratchFolder dir("kwassoc");
    const std::string program = dir.Path() + "\\Pixmo\\";
    CreateDirectoryA(program.c_str(), nullptr);
    CreateDirectoryA((program + "filelink.txt").c_str(), nullptr);
    const std::vector<EarlierPlace> rows = EarlierPlaces(".KWWIZK");
    for (size_t i = 0; i < rows.size(); ++i) {
        ForgetExtension(".KWWIZK");
        PlantValue(rows[i].root, rows[i].key, rows[i].name, REG_SZ, "Other.Kept");
        EXPECT_EQ(RegisterFileType(".KWWIZK", dir.Path().c_str(), program.c_str(), rows[i].version),
                  static_cast<unsigned long>(ERROR_ACCESS_DENIED))
            << "row " << i;
        EXPECT_EQ(RegString(rows[i].root, rows[i].key, rows[i].name), "Other.Kept") << "row " << i;
        EXPECT_EQ(RegString(HKEY_CLASSES_ROOT, "Pixmo.KWWIZK\\shell\\Open\\Command", nullptr),
                  "\"" + dir.Path() + "\\Pixmo\\PixmoView.exe\" \"%1\"")
            << "row " << i;
        EXPECT_EQ(RegString(HKEY_CLASSES_ROOT, ".KWWIZK\\OpenWithProgids", "Pixmo.KWWIZK"), "") << "row " << i;
    }
    ForgetExtension(".KWWIZK");
}

// A new profile lacks the parents of the per-user key: they are made, and
// success means the key is there.
TEST(Associations, CurrentUserKeyMakesItsParents)
{
    DeleteTree(HKEY_CURRENT_USER, TestKey);
    const std::string parent = std::string(TestKey) + "\\Missing\\Deeper";
    EXPECT_EQ(CreateCurrentUserKey(parent.c_str(), "UserChoice"), 1);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, parent + "\\UserChoice"));
    DeleteTree(HKEY_CURRENT_USER, TestKey);
}

TEST(Associations, BoxesNameNineteenExtensionsInOrder)
{
    std::string all;
    for (int box = 0; box < FILE_TYPE_BOX_COUNT; ++box)
        for (const char* const* e = FileTypeExtensions(box); *e; ++e)
            all += std::string(*e) + " ";
    EXPECT_EQ(all, ".JPEG .JPG .PNG .JP2 .BMP .GIF .PCX .PGX .RAS .TGA .TIFF .TIF .JPC .PPM .PGM .PBM .ICO .ICON .WMF ");
    EXPECT_EQ(FileTypeExtensions(16), nullptr);
    EXPECT_EQ(FileTypeExtensions(-1), nullptr);
}

// ---- the uninstaller's record ----------------------------------------------

// Entries of the program folder (and of a sibling whose name extends it)
// from last to first, other folders left out; an old record is replaced.
TEST(InstallRecord, ListsTheProgramFolderBackwards)
{
    TableScope scope;
    kwtest::ScratchFolder dir("kwrecord");
    const std::string record = dir / "install.txt";
    ASSERT_TRUE(kwtest::WriteFileBytes(record, std::string(5000, 'x')));
    SourceFileList.RemoveAll();
    const char* names[] = {"Pixmo", "Pixmo\\a.exe", "Pixmo\\lib", "Pixmo\\lib\\b.dll", "Samples", "Samples\\s.txt",
                           "PIXMOextra", "PIXMOextra\\c.txt", "Pix"};
    for (const char* name : names)
        SourceFileList.AddTail(FILENODE{name, FILENODE_FILE, 0});
    const std::string installDir = "C:\\Prog\\P\\";
    EXPECT_EQ(WriteInstallRecord(record.c_str(), installDir.c_str(), "U.lnk", "S.lnk", "M\\Pixmo", "M", "D.lnk"), 0u);
    std::string text;
    ASSERT_TRUE(kwtest::ReadFileBytes(record, &text));
    const std::vector<std::string> expected = {
        record, "U.lnk", "S.lnk", "M\\Pixmo", "M", "D.lnk",
        installDir + "PIXMOextra\\c.txt", installDir + "PIXMOextra", installDir + "Pixmo\\lib\\b.dll",
        installDir + "Pixmo\\lib", installDir + "Pixmo\\a.exe", installDir + "Pixmo", "Software\\Pixmo"};
    EXPECT_EQ(kwtest::CrLfLines(text), expected);
    EXPECT_EQ(SourceFileList.GetCurrent()->name, "Pixmo") << "the cursor ends on the first entry";

    // A record that can't be written says why (the fill-up of a drive is
    // the wizard test's), and leaves no file behind.
    CreateDirectoryA((dir / "taken.txt").c_str(), nullptr);
    const struct {
        std::string record;
        unsigned long error;
    } failures[] = {{dir / "missing\\install.txt", ERROR_PATH_NOT_FOUND}, {dir / "taken.txt", ERROR_ACCESS_DENIED}};
    for (const auto& f : failures)
        EXPECT_EQ(WriteInstallRecord(f.record.c_str(), installDir.c_str(), "U", "S", "MS", "M", "D"), f.error) << f.record;
    SourceFileList.RemoveAll();
}

// ---- shell links -----------------------------------------------------------

TEST(ShellLink, SavesTargetArgumentsIconAndDescription)
{
    kwtest::ScratchFolder dir("kw link");
    const std::string target = dir / "Pixmo View.exe";
    kwtest::WriteFileBytes(target, "MZ");
    const std::string link = dir / "Pixmo View.lnk";
    // The installer initialises COM for the whole run, as here.
    ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    CreateShellLink(target.c_str(), link.c_str(), "Pixmo image viewer", (dir / "pixmo.ico").c_str());

    IShellLinkA* shell = nullptr;
    ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                              reinterpret_cast<void**>(&shell)));
    IPersistFile* file = nullptr;
    ASSERT_HRESULT_SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)));
    KwString wide(link.c_str());
    ASSERT_HRESULT_SUCCEEDED(file->Load(wide.ToWide(), STGM_READ));
    char text[MAX_PATH] = {};
    shell->GetPath(text, MAX_PATH, nullptr, 0);
    EXPECT_STRCASEEQ(text, target.c_str());
    shell->GetArguments(text, MAX_PATH);
    EXPECT_EQ(std::string(text), "\"" + target + "\"") << "a target with blanks must stay one argument";
    int index = -1;
    shell->GetIconLocation(text, MAX_PATH, &index);
    EXPECT_EQ(std::string(text), dir / "pixmo.ico");
    EXPECT_EQ(index, 0);
    shell->GetDescription(text, MAX_PATH);
    EXPECT_EQ(std::string(text), "Pixmo image viewer");
    int show = 0;
    shell->GetShowCmd(&show);
    // Saved as SW_SHOW; Wine's link reads it back as SW_SHOWNORMAL.
    EXPECT_EQ(show, SW_SHOWNORMAL);
    file->Release();
    shell->Release();
    CoUninitialize();
}

// ---- drive rows ------------------------------------------------------------

TEST(DriveRows, NumbersRightAlignedAndOnlyStringPlacesFilled)
{
    const uint64_t gb = 1ull << 30;
    struct Row {
        const char* format;
        uint64_t total, free;
        const char* expected;
    } rows[] = {
        {"%s  total %s GB  free %s GB", 931 * gb + gb / 2, 12 * gb, "C:\\  total 931 GB  free  12 GB"},
        {"%s %s %s", 2000 * gb, 5 * gb, "C:\\ 2000   5"},
        {"%s %s %s", 0, gb - 1, "C:\\   0   0"},
        {"100%% %s %d %n %s", 7 * gb, 0, "100% C:\\ %d %n   7"},
        {"%s %s %s %s %s", gb, gb, "C:\\   1   1  "},
        {"trailing %", gb, gb, "trailing %"},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        LOGICDRIVERS drive = {};
        lstrcpyA(drive.root, "C:\\");
        drive.driveType = 3;
        drive.totalBytes = rows[i].total;
        drive.freeBytes = rows[i].free;
        EXPECT_EQ(std::string(FormatDriveRow(rows[i].format, drive).data), rows[i].expected) << "row " << i;
    }
}

// ---- the copy of one entry and its failure report ---------------------------

// Real failures give the system's own code, and only a file held open by
// another program counts as in use: a read-only or missing target must
// never stop Explorer.
TEST(CopyEntry, RealFailuresAndWhichOnesMeanInUse)
{
    kwtest::ScratchFolder dir("kwcopy");
    const std::string source = dir / "source.bin";
    ASSERT_TRUE(kwtest::WriteFileBytes(source, "product bytes"));
    const std::string held = dir / "held.dll";
    ASSERT_TRUE(kwtest::WriteFileBytes(held, "old library"));
    HANDLE holder = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    CreateDirectoryA((dir / "a folder").c_str(), nullptr);

    struct Case {
        const char* name;
        std::string source, target;
        unsigned long error;
        int inUse;
    } cases[] = {
        {"copied", source, dir / "copy.bin", ERROR_SUCCESS, 0},
        {"overwritten", source, dir / "copy.bin", ERROR_SUCCESS, 0},
        {"target held open by another program", source, held, ERROR_SHARING_VIOLATION, 1},
        {"target is a folder", source, dir / "a folder", ERROR_ACCESS_DENIED, 0},
        {"target folder missing", source, dir / "missing\\copy.bin", ERROR_PATH_NOT_FOUND, 0},
        {"source missing", dir / "gone.bin", dir / "copy2.bin", ERROR_FILE_NOT_FOUND, 0},
    };
    for (const Case& c : cases) {
        const unsigned long error = CopyProductFile(c.source.c_str(), c.target.c_str());
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(IsFileInUse(error), c.inUse) << c.name;
    }
    CloseHandle(holder);
    std::string copied;
    EXPECT_TRUE(kwtest::ReadFileBytes(dir / "copy.bin", &copied));
    EXPECT_EQ(copied, "product bytes");
}

// A folder from an earlier install is fine; a file in its place, or a
// missing parent, is a failure with the system's code.
TEST(CopyEntry, FolderCreation)
{
    kwtest::ScratchFolder dir("kwfolder");
    ASSERT_TRUE(kwtest::WriteFileBytes(dir / "taken", "a file"));
    struct Case {
        const char* name;
        std::string target;
        unsigned long error;
    } cases[] = {
        {"new", dir / "new", ERROR_SUCCESS},
        {"already there", dir / "new", ERROR_SUCCESS},
        {"a file of that name", dir / "taken", ERROR_ALREADY_EXISTS},
        {"parent missing", dir / "missing\\deeper", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CreateProductFolder(c.target.c_str()), c.error) << c.name;
    const DWORD attributes = GetFileAttributesA((dir / "new").c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
}

// Every report in either language, byte for byte (Chinese in GBK), so that
// a text of the wrong language, a lost file name or a report offering the
// wrong buttons shows.
TEST(FailureReports, TextsInBothLanguages)
{
    const char* const file = "C:\\Program Files\\Pixmo\\Pixmo\\PixmoView.exe";
    for (int report = REPORT_FILE_COPY; report <= REPORT_ASSOCIATIONS; ++report) {
        EXPECT_EQ(ReportOffersRetry(report), reports::TextsOf(report).retry ? 1 : 0) << "report " << report;
        EXPECT_EQ(std::string(FailureText(LANGUAGE_CHINESE, report, file, "WHY").data),
                  reports::Expected(report, false, file, "WHY"))
            << "report " << report;
        EXPECT_EQ(std::string(FailureText(LANGUAGE_ENGLISH, report, file, "WHY").data),
                  reports::Expected(report, true, file, "WHY"))
            << "report " << report;
    }
    EXPECT_EQ(std::string(FailureText(LANGUAGE_ENGLISH, 0, file, "WHY").data), "");
    EXPECT_EQ(std::string(FailureCaption(LANGUAGE_CHINESE).data), reports::Caption(false));
    EXPECT_EQ(std::string(FailureCaption(LANGUAGE_ENGLISH).data), reports::Caption(true));
}

// The registration's reasons: its exit code, a wait that ran out, a tool
// that would not start.
TEST(FailureReports, RegistrationReasons)
{
    const struct {
        int language;
        int outcome;
        unsigned long result;
        std::string expected;
    } rows[] = {
        {LANGUAGE_ENGLISH, PROCESS_ENDED, 3, reports::ExitCodeReason(3, true)},
        {LANGUAGE_CHINESE, PROCESS_ENDED, 3, reports::ExitCodeReason(3, false)},
        {LANGUAGE_ENGLISH, PROCESS_TIMED_OUT, 259, "regsvr32 did not finish within 30 seconds."},
        // regsvr32 未在 30 秒内结束。
        {LANGUAGE_CHINESE, PROCESS_TIMED_OUT, 259, "regsvr32 \xCE\xB4\xD4\xDA 30 \xC3\xEB\xC4\xDA\xBD\xE1\xCA\xF8\xA1\xA3"},
        {LANGUAGE_ENGLISH, PROCESS_NOT_STARTED, ERROR_FILE_NOT_FOUND,
         SystemErrorText(ERROR_FILE_NOT_FOUND, LANGUAGE_ENGLISH).data},
    };
    for (const auto& row : rows)
        EXPECT_EQ(std::string(RegistrationReason(row.language, row.outcome, row.result, 30000).data), row.expected)
            << "outcome " << row.outcome << ", language " << row.language;
}

// The system's reason ends without a line end, an English report gets an
// English reason even on a Chinese system, and a code the system has no
// text for is still named.
TEST(CopyEntry, SystemReason)
{
    for (int language : {LANGUAGE_CHINESE, LANGUAGE_ENGLISH}) {
        const std::string reason = SystemErrorText(ERROR_DISK_FULL, language).data;
        ASSERT_FALSE(reason.empty()) << language;
        EXPECT_NE(reason.back(), '\n') << language;
        EXPECT_NE(reason.back(), '\r') << language;
    }
    const std::string english = SystemErrorText(ERROR_DISK_FULL, LANGUAGE_ENGLISH).data;
    EXPECT_TRUE(std::all_of(english.begin(), english.end(), [](char c) { return c > 0 && c < 0x7F; })) << english;
    // A customer code (bit 29) names no system text.
    const unsigned long unknown = 0x2000ABCD;
    EXPECT_EQ(std::string(SystemErrorText(unknown, LANGUAGE_ENGLISH).data), "Error 536914893");
    EXPECT_EQ(std::string(SystemErrorText(unknown, LANGUAGE_CHINESE).data), "\xB4\xED\xCE\xF3 536914893");
}

// ---- the typed install folder ----------------------------------------------

// Only a folder that names its drive, or a network path, is taken: anything
// else would land below the installer's current folder.
TEST(TypedFolder, OnlyAbsoluteFoldersAreTaken)
{
    struct Case {
        const char* folder;
        int absolute;
    } cases[] = {
        {"C:\\Program Files\\Pixmo", 1}, {"d:\\", 1},      {"\\\\server\\share\\Pixmo", 1},
        {"PxRel", 0},                    {"PxRel\\Sub", 0}, {"\\PxRel", 0},
        {"C:PxRel", 0},                  {"C:", 0},         {"C:/Pixmo", 0},
        {"1:\\Pixmo", 0},                {"\\\\\\x", 0},    {"\\\\", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAbsoluteFolder(c.folder), c.absolute) << c.folder;
}

// Separators at a folder's end: the typed folder loses its trailing ones
// (a drive's root keeps its own, "T:" alone would be the current folder of
// T:), and a name joins any folder with exactly one (the folder browser's
// choice and the product folder). Whole characters: under GBK the trail
// bytes of 孿 (8C 5C), 誠 (D5 5C), 謀 (D6 5C) and 診 (D4 5C) are no separators.
TEST(TypedFolder, SeparatorsAtTheEnd)
{
    struct Case {
        const char* folder;
        const char* used;   // WithoutTrailingSeparators
        const char* joined; // JoinPath with "Pixmo"
        bool gbkOnly;
    } cases[] = {
        {"C:\\PxTrail\\", "C:\\PxTrail", "C:\\PxTrail\\Pixmo", false},
        {"C:\\PxTrail\\\\\\", "C:\\PxTrail", "C:\\PxTrail\\Pixmo", false},
        {"C:\\PxTrail", "C:\\PxTrail", "C:\\PxTrail\\Pixmo", false},
        {"C:\\", "C:\\", "C:\\Pixmo", false},
        {"T:\\\\\\", "T:\\", "T:\\Pixmo", false},
        {"t:\\", "t:\\", "t:\\Pixmo", false},
        {"\\\\server\\share\\", "\\\\server\\share", "\\\\server\\share\\Pixmo", false},
        {"", "", "\\Pixmo", false},
        {"C:\\\x8C\x5C", "C:\\\x8C\x5C", "C:\\\x8C\x5C\\Pixmo", true},
        {"C:\\\x8C\x5C\\\\", "C:\\\x8C\x5C", "C:\\\x8C\x5C\\Pixmo", true},
        {"C:\\\x8C\x5C\x8C\x5C\\", "C:\\\x8C\x5C\x8C\x5C", "C:\\\x8C\x5C\x8C\x5C\\Pixmo", true},
        {"D:\\\xD5\x5C", "D:\\\xD5\x5C", "D:\\\xD5\x5C\\Pixmo", true},
        {"D:\\\xD6\x5C\xD4\x5C", "D:\\\xD6\x5C\xD4\x5C", "D:\\\xD6\x5C\xD4\x5C\\Pixmo", true},
    };
    const bool gbk = GetACP() == 936;
    for (const Case& c : cases) {
        if (c.gbkOnly && !gbk)
            continue;
        EXPECT_EQ(std::string(WithoutTrailingSeparators(c.folder).data), c.used) << c.folder;
        EXPECT_EQ(std::string(JoinPath(c.folder, "Pixmo").data), c.joined) << c.folder;
    }
}

} // namespace
