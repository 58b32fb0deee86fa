// Parameter sets and properties files: the text form byte for byte, and bad
// input that must give a clear result without losing what was loaded.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "IoTestSupport.h"
#include "foundation/KwParam.h"
#include "foundation/KwStream.h"

using namespace KwSDK;

namespace {

std::string S(const KwString& s)
{
    return s.data ? std::string(s.data, s.length) : std::string();
}

typedef std::vector<std::pair<std::string, std::string> > Entries;

Entries All(KwParam& p)
{
    Entries out;
    if (p.MoveFirst()) {
        do
            out.push_back(std::make_pair(S(p.GetCurrentKey()), S(p.GetCurrentValue())));
        while (p.MoveNext());
    }
    return out;
}

int LoadText(KwProperties& p, const std::string& text)
{
    KwBufferStream s(text.data(), (int)text.size());
    return p.Load(&s);
}

std::string SaveText(KwProperties& p)
{
    KwBufferStream s;
    EXPECT_EQ(p.Save(&s), 1);
    KwBuffer* b = s.GetBuffer();
    std::string text;
    if (b->GetSize() > 0)
        text.assign(static_cast<const char*>(b->GetData(0)), b->GetSize());
    b->Release();
    return text;
}

// A stream whose reads fail after a number of bytes, as a failing disk does.
class FailingStream : public KwBufferStream {
public:
    FailingStream(const std::string& text, int failAfter)
        : KwBufferStream(text.data(), (int)text.size()), left(failAfter)
    {
    }
    int Read(void* dst, int n) override
    {
        if (n > left)
            return -1;
        left -= n;
        return KwBufferStream::Read(dst, n);
    }
    int left;
};

} // namespace

// Catches a split at the last "=", trimmed blanks beside "=", comments or
// CRLF kept in values.
TEST(Properties, LoadSplitsAtTheFirstEquals)
{
    struct Row { const char* text; Entries expected; };
    const Row rows[] = {
        { "a=1\r\n# c\r\n\r\n  b = x=y \r\nc\n",
          { { "a", "1" }, { "b ", " x=y" }, { "c", "" } } },
        { "k=1\nk=2", { { "k", "2" } } },
        { "=v\nk=\n", { { "", "v" }, { "k", "" } } },
        { "last=no newline", { { "last", "no newline" } } },
        { "\t#not a key\n \t\r\n", {} },
        { "", {} },
        { "x=a\0hidden\ny=2\n", { { "x", "a" }, { "y", "2" } } },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        KwProperties p;
        p.Set("stale", "gone");
        // Row 6 holds a NUL: give its real length.
        std::string text = i == 6 ? std::string(rows[i].text, 15) : std::string(rows[i].text);
        EXPECT_EQ(LoadText(p, text), 1) << "row " << i;
        EXPECT_EQ(All(p), rows[i].expected) << "row " << i;
    }
}

// Catches a save out of byte order, without CRLF, or with anything extra.
TEST(Properties, SaveWritesKeyOrderWithCrlf)
{
    KwProperties p;
    p.Set("b", "2");
    p.Set("a", "1");
    p.Set("B", "3");
    EXPECT_EQ(SaveText(p), "B=3\r\na=1\r\nb=2\r\n");
    KwProperties empty;
    EXPECT_EQ(SaveText(empty), "");

    // What a save writes, a load reads back unchanged.
    KwProperties q;
    q.Set("\xD6\xD0\xCE\xC4", " \xBA\xBA\xD7\xD6=x");
    q.Set("path", "C:\\Program Files\\Pixmo");
    KwProperties r;
    ASSERT_EQ(LoadText(r, SaveText(q)), 1);
    EXPECT_EQ(All(r), All(q));
}

// Save through a path used to leave the file unflushed and unclosed.
class PropertiesFile : public ScratchFolder {};

TEST_F(PropertiesFile, SaveClosesTheFileAndLoadReadsItBack)
{
    std::string path = Path("setup.properties");
    WriteRaw(path, "old contents that must go");
    KwProperties p;
    p.Set("Title", "Pixmo");
    p.Set("Count", "16");
    ASSERT_EQ(p.Save(KwString(path.c_str())), 1);
    EXPECT_EQ(ReadRaw(path), "Count=16\r\nTitle=Pixmo\r\n");
    // A second writer must be able to replace it at once.
    ASSERT_EQ(p.Save(KwString(path.c_str())), 1);
    EXPECT_EQ(DeleteFileA(path.c_str()), TRUE);

    WriteRaw(path, "# header\r\nTitle=Pixmo\r\nCount=16");
    KwProperties q;
    ASSERT_EQ(q.Load(KwString(path.c_str())), 1);
    EXPECT_EQ(All(q), (Entries{ { "Count", "16" }, { "Title", "Pixmo" } }));
}

// Missing files, folders and long paths leave the set as it was.
TEST_F(PropertiesFile, UnopenablePathsChangeNothing)
{
    KwProperties p;
    p.Set("keep", "me");
    const std::string paths[] = {
        Path("missing.properties"),
        root,
        Path(std::string(300, 'l')),
    };
    for (size_t i = 0; i < sizeof paths / sizeof paths[0]; ++i) {
        EXPECT_EQ(p.Load(KwString(paths[i].c_str())), 0) << "row " << i;
        EXPECT_EQ(All(p), (Entries{ { "keep", "me" } })) << "row " << i;
    }
    EXPECT_EQ(p.Save(KwString(root.c_str())), 0);
    EXPECT_EQ(p.Save(KwString(Path(std::string(300, 's')).c_str())), 0);
    EXPECT_EQ(p.Save(KwString(Path("no\\such\\folder.txt").c_str())), 0);
    EXPECT_EQ(p.Load((IKwIOStream*)nullptr), 0);
    EXPECT_EQ(p.Save((IKwIOStream*)nullptr), 0);
}

// Load used to report success when a read failed part-way.
TEST(Properties, FailedReadIsReportedAndLosesNothing)
{
    const std::string text = "a=1\nb=2\nc=3\n";
    for (int failAfter = 0; failAfter < (int)text.size(); ++failAfter) {
        KwProperties p;
        p.Set("keep", "me");
        FailingStream s(text, failAfter);
        EXPECT_EQ(p.Load(&s), 0) << "fail after " << failAfter;
        EXPECT_EQ(All(p), (Entries{ { "keep", "me" } })) << "fail after " << failAfter;
    }
    KwProperties p;
    KwString line;
    KwBufferStream writeOnly("a=1\n", 4);
    writeOnly.SetMode(STREAM_MODE_WRITE);
    EXPECT_EQ(p.ReadLine(&writeOnly, line), 0);
    EXPECT_EQ(p.Load(&writeOnly), 0);
}

TEST(Properties, ReadLineKeepsTheLineEnd)
{
    KwProperties p;
    KwBufferStream s("one\r\ntwo", 8);
    KwString line;
    ASSERT_EQ(p.ReadLine(&s, line), 1);
    EXPECT_EQ(S(line), "one\r\n");
    ASSERT_EQ(p.ReadLine(&s, line), 1);
    EXPECT_EQ(S(line), "two");
    EXPECT_EQ(p.ReadLine(&s, line), 0);
    EXPECT_EQ(p.ReadLine(nullptr, line), 0);
}

// Binary junk never crashes and never drops the good lines around it.
TEST_F(PropertiesFile, BinaryJunkAndAHugeLine)
{
    std::string junk = "good=1\n";
    for (int i = 0; i < 4096; ++i)
        junk.push_back((char)((i * 151 + 7) & 0xFF));
    junk += "\nafter=2\n";
    WriteRaw(Path("junk.properties"), junk);
    KwProperties p;
    ASSERT_EQ(p.Load(KwString(Path("junk.properties").c_str())), 1);
    KwString value;
    EXPECT_EQ(p.Get("good", value), 1);
    EXPECT_EQ(S(value), "1");
    EXPECT_EQ(p.Get("after", value), 1);
    EXPECT_EQ(S(value), "2");

    std::string huge = "big=" + std::string(10 * 1024 * 1024, 'v') + "\r\nsmall=s\r\n";
    WriteRaw(Path("huge.properties"), huge);
    KwProperties q;
    ASSERT_EQ(q.Load(KwString(Path("huge.properties").c_str())), 1);
    KwString big = q.GetString("big", "");
    EXPECT_EQ(big.length, 10 * 1024 * 1024);
    EXPECT_EQ(S(q.GetString("small", "")), "s");
}

// ---- the parameter set ----

TEST(Param, GetIntTakesTheEntryOut)
{
    KwParam p;
    p.Set("n", "42");
    p.Set("e", "");
    p.Set("t", "7 apples");
    EXPECT_EQ(p.GetInt("n"), 42);
    EXPECT_EQ(p.ContainsKey(KwString("n")), 0);
    EXPECT_EQ(p.GetInt("n"), 0);
    EXPECT_EQ(p.GetInt("e"), 0);
    EXPECT_EQ(p.GetInt(KwString("t")), 7);
    EXPECT_EQ(p.GetCount(), 0);
}

// Catches a setter that keeps the old value (the map's own Put does).
TEST(Param, SettersReplaceAndGettersLeaveTheEntry)
{
    KwParam p;
    EXPECT_EQ(p.Set("k", "1"), 1);
    EXPECT_EQ(p.Set(KwString("k"), KwString("2")), 1);
    EXPECT_EQ(S(p.GetString("k", "d")), "2");
    EXPECT_EQ(S(p.GetString("missing", "dflt")), "dflt");
    EXPECT_EQ(p.Set((const char*)nullptr, (const char*)nullptr), 1);
    EXPECT_EQ(S(p.GetString("", "d")), "");
    EXPECT_EQ(p.GetCount(), 2);

    p.Set("long", "abcdef");
    p.Set("short", "ab");
    char buffer[8];
    memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(p.Get("long", buffer, 4), 1);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(p.Get("short", buffer, 4), 1);
    EXPECT_STREQ(buffer, "ab");
    EXPECT_EQ(p.Get("short", buffer, 0), 0);
    EXPECT_EQ(p.Get("short", nullptr, 4), 0);
    EXPECT_EQ(p.Get("missing", buffer, 4), 0);
    KwString sentinel("unchanged");
    EXPECT_EQ(p.Get("missing", sentinel), 0);
    EXPECT_EQ(S(sentinel), "unchanged");
    EXPECT_EQ(p.GetCount(), 4);
}

TEST(Param, CloneOfPropertiesIsAPlainParamWithTheEntries)
{
    KwProperties p;
    p.Set("a", "1");
    p.Set("b", "2");
    EXPECT_STREQ(p.GetTypePath(), "KwObject.TKwMap.KwParam.KwProperties");
    KwObject* c = p.Clone();
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->GetTypePath(), "KwObject.TKwMap.KwParam");
    KwParam* copy = dynamic_cast<KwParam*>(c);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(dynamic_cast<KwProperties*>(c), nullptr);
    EXPECT_EQ(All(*copy), (Entries{ { "a", "1" }, { "b", "2" } }));
    c->Release();
    p.Clear();
    EXPECT_EQ(p.GetCount(), 0);
}
