// The installer's start-up: what LoadSetupData finds in a folder laid out
// like the shipped sample, and in broken copies of it. The start-up reads the
// folder of the running executable, so each case copies this test program
// into a prepared folder and runs it there as a child.
#include "SetupState.h"
#include "KwTestFiles.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

using namespace KwSDK;

namespace {

const char kChildFlag[] = "--startup-child";

// Child side: report everything start-up produced, one fact per line.
int RunStartupChild(const char* reportPath)
{
    std::string report;
    const int loaded = LoadSetupData();
    report += "loaded=" + std::to_string(loaded) + "\n";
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

std::string RunCase(const StartupCase& c)
{
    kwtest::ScratchFolder dir("kwstartup");
    EXPECT_TRUE(kwtest::CopyTree(SampleFolder(), dir.Path()));
    MakeProductTree(dir);
    EXPECT_TRUE(CopyFileA(kwtest::SelfPath().c_str(), (dir / "probe.exe").c_str(), FALSE));
    if (c.damage)
        c.damage(dir);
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

// Catches start-up that carries on without one of its tables, or that drops
// the product list when the product folder is unusable.
TEST(StartupTest, BrokenFoldersGiveThePartsResults)
{
    const StartupCase cases[] = {
        {"no English table", [](const kwtest::ScratchFolder& d) { Remove(d, "setup_en.properties"); }, "loaded=0\n"},
        {"no Chinese table", [](const kwtest::ScratchFolder& d) { Remove(d, "setup_cn.properties"); }, "loaded=0\n"},
        {"table is a folder",
         [](const kwtest::ScratchFolder& d) {
             Remove(d, "setup_en.properties");
             CreateDirectoryA((d / "setup_en.properties").c_str(), nullptr);
         },
         "loaded=0\n"},
        {"no product folder", [](const kwtest::ScratchFolder& d) { kwtest::RemoveTree(d / "Pixmo"); }, nullptr},
        {"product folder is a file",
         [](const kwtest::ScratchFolder& d) {
             kwtest::RemoveTree(d / "Pixmo");
             kwtest::WriteFileBytes(d / "Pixmo", "not a folder");
         },
         nullptr},
    };
    for (const StartupCase& c : cases) {
        const std::string report = RunCase(c);
        if (c.expected) {
            EXPECT_EQ(report, c.expected) << c.name;
        } else {
            // Loaded, with an empty product list.
            EXPECT_EQ(report.rfind("loaded=1\n", 0), 0u) << c.name << "\n" << report;
            EXPECT_EQ(report.find("\n1 "), std::string::npos) << c.name << "\n" << report;
            EXPECT_EQ(report.find("\n2 "), std::string::npos) << c.name << "\n" << report;
        }
    }
}

// Catches a licence read that writes before its buffer or reports stale text
// for an empty file, and a table with junk bytes that crashes the loader.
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
            bytes += "\r\nproductfold=Pixmo\r\n";
            kwtest::WriteFileBytes(d / "setup_cn.properties", bytes);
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
