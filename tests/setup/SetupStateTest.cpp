// The installer's start-up: what LoadSetupData finds in a folder laid out
// like the shipped sample, and in broken copies of it. The start-up reads the
// folder of the running executable, so each case copies this test program
// into a prepared folder and runs it there as a child.
#include "SetupState.h"
#include "KwTestFiles.h"
#include "StartupChecks.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace KwSDK;
using startup::Line;
using startup::LongPathForm;
using startup::MakeLongFile;
using startup::kPathKeys;

namespace {

const char kChildFlag[] = "--startup-child";

// Child side: report everything start-up produced, one fact per line.
int RunStartupChild(const char* reportPath)
{
    std::string report;
    const int loaded = LoadSetupData();
    report += "loaded=" + std::to_string(loaded) + "\n";
    if (!loaded)
        report += "title=" + std::string(GetStartupCaption().data) + "\nproblems=" + GetStartupProblems().data + "\n";
    if (loaded) {
        report += "caption=" + std::string(GetProperty("caption").data) + "\n";
        if (SourceFileList.MoveFirst()) {
            do {
                const FILENODE* node = SourceFileList.GetCurrent();
                report += std::to_string(node->type) + " " + node->name.data + " " + std::to_string(node->size) + "\n";
            } while (SourceFileList.MoveNext());
        }
        for (int language : {int(LANGUAGE_CHINESE), int(LANGUAGE_ENGLISH), 7}) {
            CurrentLanguage = language;
            KwString text = LoadLicenseText();
            report += "licence" + std::to_string(language) + "=" + std::to_string(text.length) + "\n";
        }
    }
    return kwtest::WriteFileBytes(reportPath, report) ? 0 : 1;
}

std::string SampleFolder()
{
    return kwtest::EnvPath("KW_SOURCE_DIR") + "\\sample\\installer";
}

// A folder with the sample's texts, a small product tree of known shape and a
// copy of this program; `damage` then breaks it as a case needs.
struct StartupCase {
    const char* name;
    std::function<void(const kwtest::ScratchFolder&)> damage;
    const char* expected;  // the child's report
};

void MakeProductTree(const kwtest::ScratchFolder& dir)
{
    // The sample product folder is named "Pixmo" by its properties.
    kwtest::RemoveTree(dir / "Pixmo");
    CreateDirectoryA((dir / "Pixmo").c_str(), nullptr);
    CreateDirectoryA((dir / "Pixmo\\bin").c_str(), nullptr);
    CreateDirectoryA((dir / "Pixmo\\empty").c_str(), nullptr);
    kwtest::WriteFileBytes(dir / "Pixmo\\a.txt", "abc");
    kwtest::WriteFileBytes(dir / "Pixmo\\bin\\x.exe", "12345");
    kwtest::WriteFileBytes(dir / "Pixmo\\bin\\y.dll", "");
    kwtest::WriteFileBytes(dir / "Pixmo\\z.txt", std::string(70000, 'z'));
}

// look, when given, sees the prepared folder before it goes.
std::string RunCase(const StartupCase& c,
                    const std::function<void(const kwtest::ScratchFolder&)>& look = nullptr)
{
    kwtest::ScratchFolder dir("kwstartup");
    EXPECT_TRUE(kwtest::CopyTree(SampleFolder(), dir.Path()));
    MakeProductTree(dir);
    EXPECT_TRUE(CopyFileA(kwtest::SelfPath().c_str(), (dir / "probe.exe").c_str(), FALSE));
    if (c.damage)
        c.damage(dir);
    if (look)
        look(dir);
    const std::string report = dir / "report.txt";
    const int code = kwtest::RunAndWait("\"" + (dir / "probe.exe") + "\" " + kChildFlag + " \"" + report + "\"");
    EXPECT_EQ(code, 0) << c.name;
    std::string text;
    EXPECT_TRUE(kwtest::ReadFileBytes(report, &text)) << c.name;
    return text;
}

std::string SampleLicenceLengths()
{
    std::string cn, en;
    kwtest::ReadFileBytes(SampleFolder() + "\\license_cn.txt", &cn);
    kwtest::ReadFileBytes(SampleFolder() + "\\license_en.txt", &en);
    return "licence0=" + std::to_string(cn.size()) + "\nlicence1=" + std::to_string(en.size()) + "\nlicence7=0\n";
}

const std::string kTree =
    "1 a.txt 3\n"
    "2 bin 0\n"
    "1 bin\\x.exe 5\n"
    "1 bin\\y.dll 0\n"
    "2 empty 0\n"
    "1 z.txt 70000\n";

void Remove(const kwtest::ScratchFolder& dir, const char* name)
{
    DeleteFileA((dir / name).c_str());
}

} // namespace

// Catches: a wrong pre-order (a folder's entry after its contents), names not
// relative to the product folder, sizes not read, the licence of the wrong
// language, or the caption read from the English table at start-up.
TEST(StartupTest, SampleLayoutLoadsTreeAndTexts)
{
    std::string caption;
    {
        KwProperties cn;
        ASSERT_TRUE(cn.Load(KwString((SampleFolder() + "\\setup_cn.properties").c_str())));
        caption = cn.GetString("caption", "").data;
    }
    const std::string report = RunCase({"sample", nullptr, ""});
    EXPECT_EQ(report, "loaded=1\ncaption=" + caption + "\n" + kTree + SampleLicenceLengths());
}

// The child's report of a refused start-up with these problem lines.
std::string Refused(const std::vector<std::string>& lines)
{
    return "loaded=0\ntitle=" + std::string(startup::Texts().caption) + "\nproblems=" + startup::Message(lines) + "\n";
}

// The table file without the line of key (the value emptied instead when
// keepKey is set).
void DropKey(const kwtest::ScratchFolder& dir, const char* file, const std::string& key, bool keepKey = false)
{
    std::string text, kept;
    kwtest::ReadFileBytes(dir / file, &text);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        if (line.compare(0, key.size() + 1, key + "=") != 0)
            kept += line;
        else if (keepKey)
            kept += key + "=\r\n";
        start = end;
    }
    kwtest::WriteFileBytes(dir / file, kept);
}

// A name that makes dir + "\Pixmo\" + prefix + name exactly total bytes.
std::string NameOfLength(const kwtest::ScratchFolder& dir, const std::string& prefix, size_t total)
{
    const size_t used = (dir / "Pixmo\\").size() + prefix.size();
    return prefix + std::string(total - used, 'n');
}

// Catches start-up that carries on without one of its tables or one of the
// keys the install builds its paths from (the setup folder scanned as the
// product, shortcuts to nothing), that takes a missing product folder for an
// empty product, or that leaves entries out of the product list: each is
// refused with the file, key or path named.
TEST(StartupTest, IncompleteFoldersAreRefusedByName)
{
    using Folder = const kwtest::ScratchFolder&;
    using Lines = std::vector<std::string>;
    struct RefusedCase {
        std::string name;
        std::function<void(Folder)> damage;
        std::function<Lines(Folder)> lines; // what the message must name
    };
    const startup::RefusalTexts& t = startup::Texts();
    const auto missingFile = [&t](const char* file) {
        return [&t, file](Folder d) { return Lines{Line(t.missingFile, d / file)}; };
    };
    const auto missingKeys = [&t](const char* file) {
        return [&t, file](Folder) {
            Lines lines;
            for (const char* key : kPathKeys)
                lines.push_back(Line(t.missingKey, file, key));
            return lines;
        };
    };
    const auto tooLong = [&t](const std::string& prefix, size_t total) {
        return [&t, prefix, total](Folder d) {
            return Lines{Line(t.tooLong, d / ("Pixmo\\" + NameOfLength(d, prefix, total)))};
        };
    };
    std::vector<RefusedCase> cases = {
        {"no English table", [](Folder d) { Remove(d, "setup_en.properties"); }, missingFile("setup_en.properties")},
        {"no Chinese table", [](Folder d) { Remove(d, "setup_cn.properties"); }, missingFile("setup_cn.properties")},
        {"no table at all",
         [](Folder d) {
             Remove(d, "setup_cn.properties");
             Remove(d, "setup_en.properties");
         },
         [&t](Folder d) {
             return Lines{Line(t.missingFile, d / "setup_cn.properties"),
                          Line(t.missingFile, d / "setup_en.properties")};
         }},
        {"table is a folder",
         [](Folder d) {
             Remove(d, "setup_en.properties");
             CreateDirectoryA((d / "setup_en.properties").c_str(), nullptr);
         },
         missingFile("setup_en.properties")},
        {"empty Chinese table", [](Folder d) { kwtest::WriteFileBytes(d / "setup_cn.properties", ""); },
         missingKeys("setup_cn.properties")},
        {"junk English table",
         [](Folder d) {
             std::string bytes;
             for (int i = 0; i < 4096; ++i)
                 bytes += static_cast<char>((i * 7919) & 0xFF);
             kwtest::WriteFileBytes(d / "setup_en.properties", bytes);
         },
         missingKeys("setup_en.properties")},
        {"productfold of the English table empty",
         [](Folder d) { DropKey(d, "setup_en.properties", "productfold", true); },
         [&t](Folder) { return Lines{Line(t.missingKey, "setup_en.properties", "productfold")}; }},
        // Without its name the product folder is not looked at.
        {"no productfold",
         [](Folder d) {
             DropKey(d, "setup_cn.properties", "productfold");
             kwtest::RemoveTree(d / "Pixmo");
         },
         [&t](Folder) { return Lines{Line(t.missingKey, "setup_cn.properties", "productfold")}; }},
        // The registry template is imported after the copy: without it the
        // product's settings, the install path among them, are never recorded.
        {"no registry template", [](Folder d) { Remove(d, "setup.reg"); }, missingFile("setup.reg")},
        {"registry template is a folder",
         [](Folder d) {
             Remove(d, "setup.reg");
             CreateDirectoryA((d / "setup.reg").c_str(), nullptr);
         },
         missingFile("setup.reg")},
        {"empty registry template", [](Folder d) { kwtest::WriteFileBytes(d / "setup.reg", ""); },
         [&t](Folder d) { return Lines{Line(t.emptyFile, d / "setup.reg")}; }},
        {"no product folder", [](Folder d) { kwtest::RemoveTree(d / "Pixmo"); },
         [&t](Folder d) { return Lines{Line(t.noProduct, d / "Pixmo")}; }},
        {"product folder is a file",
         [](Folder d) {
             kwtest::RemoveTree(d / "Pixmo");
             kwtest::WriteFileBytes(d / "Pixmo", "not a folder");
         },
         [&t](Folder d) { return Lines{Line(t.noProduct, d / "Pixmo")}; }},
        {"file path of 260 bytes",
         [](Folder d) { MakeLongFile(d / ("Pixmo\\" + NameOfLength(d, "bin\\", 260))); },
         tooLong("bin\\", 260)},
        {"folder path with no room for its listing",
         [](Folder d) { CreateDirectoryW(LongPathForm(d / ("Pixmo\\" + NameOfLength(d, "", 256))).c_str(), nullptr); },
         tooLong("", 256)},
        {"name outside the code page",
         [](Folder d) {
             // U+0E01 is in neither GBK nor 1252: the ANSI listing gives "?".
             const std::wstring path = LongPathForm(d / "Pixmo\\bin\\") + L"\x0E01.txt";
             CloseHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
         },
         [&t](Folder d) { return Lines{Line(t.unreadable, d / "Pixmo\\bin\\?.txt")}; }},
    };
    // Each of the other path keys, taken out of the Chinese table.
    for (const char* key : kPathKeys) {
        if (std::string(key) == "productfold")
            continue;
        cases.push_back({std::string("no ") + key, [key](Folder d) { DropKey(d, "setup_cn.properties", key); },
                         [&t, key](Folder) { return Lines{Line(t.missingKey, "setup_cn.properties", key)}; }});
    }
    for (const RefusedCase& c : cases) {
        Lines lines;
        const std::string report = RunCase({c.name.c_str(), c.damage, nullptr}, [&](Folder d) { lines = c.lines(d); });
        EXPECT_EQ(report, Refused(lines)) << c.name;
    }
}

// The longest file path the platform takes is still listed.
TEST(StartupTest, FilePathOf259BytesIsListed)
{
    std::string name;
    const std::string report = RunCase({"259 bytes",
                                        [&name](const kwtest::ScratchFolder& d) {
                                            name = NameOfLength(d, "bin\\", 259);
                                            MakeLongFile(d / ("Pixmo\\" + name));
                                        },
                                        nullptr});
    EXPECT_EQ(report.rfind("loaded=1\n", 0), 0u) << report;
    EXPECT_NE(report.find("\n1 " + name + " 0\n"), std::string::npos) << report;
}

// Catches a licence read that writes before its buffer or reports stale text
// for an empty file, and junk bytes before a table's keys that crash the
// loader or hide the keys.
TEST(StartupTest, OddFilesNeverCrash)
{
    const StartupCase emptyLicence = {
        "empty licences",
        [](const kwtest::ScratchFolder& d) {
            kwtest::WriteFileBytes(d / "license_cn.txt", "");
            kwtest::WriteFileBytes(d / "license_en.txt", "");
        },
        nullptr};
    std::string report = RunCase(emptyLicence);
    EXPECT_NE(report.find("licence0=0\nlicence1=0\nlicence7=0\n"), std::string::npos) << report;

    const StartupCase junk = {
        "junk table",
        [](const kwtest::ScratchFolder& d) {
            std::string bytes;
            for (int i = 0; i < 4096; ++i)
                bytes += static_cast<char>((i * 7919) & 0xFF);
            std::string table;
            kwtest::ReadFileBytes(d / "setup_cn.properties", &table);
            kwtest::WriteFileBytes(d / "setup_cn.properties", bytes + "\r\n" + table);
        },
        nullptr};
    report = RunCase(junk);
    EXPECT_EQ(report.rfind("loaded=1\n", 0), 0u) << report;
    EXPECT_NE(report.find(kTree), std::string::npos) << report;
}

// Catches GetPropertyInt reading past its digits or not defaulting to 0, and
// a GetProperty that takes entries out of the table.
TEST(StartupTest, PropertyReadsOfTheCurrentTable)
{
    KwProperties table;
    table.Set("size", "12pt");
    table.Set("word", "pt12");
    table.Set("empty", "");
    table.Set("signed", "  -7");
    CurrentProperties = &table;
    const struct {
        const char* key;
        int value;
    } ints[] = {{"size", 12}, {"word", 0}, {"empty", 0}, {"signed", -7}, {"absent", 0}};
    for (const auto& row : ints)
        EXPECT_EQ(GetPropertyInt(row.key), row.value) << row.key;
    EXPECT_STREQ(GetProperty("size").data, "12pt");
    EXPECT_STREQ(GetProperty("size").data, "12pt");
    EXPECT_EQ(GetProperty("absent").length, 0);
    CurrentProperties = nullptr;
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], kChildFlag) == 0)
        return RunStartupChild(argv[2]);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
