// The byte string: its two empty forms, searching and slicing, formatting,
// comparisons and the code-page conversion.
#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <thread>

#include "foundation/KwString.h"

using namespace KwSDK;

namespace {

// "中文" in GBK.
const char GBK_ZHONGWEN[] = "\xD6\xD0\xCE\xC4";

// An empty string of the null-data form, as the trims leave it.
void MakeNullData(KwString& s)
{
    s = "  ";
    s.TrimRight();
}

std::string Text(const KwString& s)
{
    return s.data ? std::string(s.data, static_cast<size_t>(s.length)) : std::string("<null>");
}

} // namespace

// Catches: the null-data form leaking into copies, or an operation that
// reads through the null pointer.
TEST(StringEmptyForms, EveryOperationAcceptsNullData)
{
    KwString blank;
    MakeNullData(blank);
    ASSERT_EQ(nullptr, blank.data);
    EXPECT_EQ(0, blank.length);

    KwString copy(blank);
    ASSERT_NE(nullptr, copy.data) << "a copy of null data holds a lone NUL";
    EXPECT_EQ('\0', copy.data[0]);

    EXPECT_EQ(-1, blank.Find('a'));
    EXPECT_EQ(-1, blank.Find(""));
    EXPECT_EQ(-1, blank.ReverseFind('a'));
    EXPECT_EQ(0, blank.ToInt());
    EXPECT_EQ(nullptr, blank.ToWide());
    EXPECT_EQ(1, blank.Replace("a", "b"));
    EXPECT_EQ(0, blank.CompareNoCase(""));
    EXPECT_EQ(-1, blank.CompareNoCase("a"));
    EXPECT_TRUE(blank == "");
    EXPECT_TRUE(blank == nullptr);
    EXPECT_FALSE(blank != KwString());
    EXPECT_EQ(0, blank.Substring(0, -1).length);
    blank.TrimLeft();
    blank.TrimRight();
    EXPECT_EQ(nullptr, blank.data);

    blank.Append("ab");
    EXPECT_EQ("ab", Text(blank));
}

// Catches: an ordering that treats the two empty forms alike (the maps
// would merge them) or sorts high bytes as negative chars.
TEST(StringOrdering, UnsignedBytesNullDataFirst)
{
    KwString nullData;
    MakeNullData(nullData);
    KwString empty("");
    struct Row {
        const KwString* a;
        const char* b; // null: nullData
        bool less;
    } rows[] = {
        {&nullData, "", true},
        {&empty, nullptr, false},
        {&nullData, nullptr, false},
        {&empty, "", false},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        bool less = rows[i].b ? *rows[i].a < KwString(rows[i].b) : *rows[i].a < nullData;
        EXPECT_EQ(rows[i].less, less) << "row " << i;
    }
    struct Pair {
        const char* a;
        const char* b;
        bool less;
    } pairs[] = {
        {"Z", "a", true},
        {"a", "Z", false},
        {"a", "\xD6", true}, // a GBK lead byte sorts after ASCII
        {"\xD6", "a", false},
        {"\x7F", "\x80", true},
        {"ab", "abc", true},
        {"abc", "ab", false},
        {"abc", "abc", false},
        {"", "a", true},
    };
    for (size_t i = 0; i < sizeof pairs / sizeof pairs[0]; ++i)
        EXPECT_EQ(pairs[i].less, KwString(pairs[i].a) < KwString(pairs[i].b)) << "pair " << i;
}

// Catches: an inclusive end read as exclusive, or ranges not rejected.
TEST(StringSlicing, SubstringRanges)
{
    KwString s("abcdef");
    struct Row {
        int start;
        int end;
        const char* expected;
    } rows[] = {
        {2, 4, "cde"}, {2, -1, "cdef"}, {0, 5, "abcdef"}, {0, 6, "abcdef"}, {6, 6, ""},
        {3, 2, ""},    {-1, 2, ""},    {0, 7, ""},        {7, 7, ""},     {5, 5, "f"},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        KwString part = s.Substring(rows[i].start, rows[i].end);
        EXPECT_EQ(rows[i].expected, Text(part)) << "row " << i;
        EXPECT_EQ(static_cast<int>(strlen(rows[i].expected)), part.length) << "row " << i;
    }
}

// Catches: searches running past the length or missing the first byte.
TEST(StringSearching, FindAndReverseFind)
{
    KwString abc("abc");
    EXPECT_EQ(0, abc.Find(""));
    EXPECT_EQ(-1, KwString("").Find(""));
    EXPECT_EQ(2, abc.Find('c'));
    EXPECT_EQ(0, abc.Find('a'));
    EXPECT_EQ(-1, abc.Find('\0'));
    EXPECT_EQ(-1, abc.Find('d'));
    EXPECT_EQ(1, abc.Find("bc"));
    EXPECT_EQ(-1, abc.Find("bcd"));
    EXPECT_EQ(-1, abc.Find(static_cast<const char*>(nullptr)));
    EXPECT_EQ(3, KwString("abca").ReverseFind('a'));
    EXPECT_EQ(-1, abc.ReverseFind('\0'));
    EXPECT_EQ(8, KwString("\xD6\xD0\\dir\\f\\x").Find("\\x"));
}

// Catches: a Replace that searches its own insertions (never ends on "a"
// by "aa"), mishandles the tail, or accepts an empty pattern.
TEST(StringReplace, EveryOccurrenceOnce)
{
    struct Row {
        const char* text;
        const char* find;
        const char* with;
        int result;
        const char* expected;
    } rows[] = {
        {"aba", "a", "aa", 1, "aabaa"},
        {"aba", "", "x", 0, "aba"},
        {"", "a", "b", 1, ""},
        {"C:\\a\\b", "\\", "/", 1, "C:/a/b"},
        {"%PATH%\\x%PATH%", "%PATH%", "C:\\P", 1, "C:\\P\\xC:\\P"},
        {"abc", "abc", "", 1, ""},
        {"abcabc", "bc", "", 1, "aa"},
        {"abc", "x", "y", 1, "abc"},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        KwString s(rows[i].text);
        EXPECT_EQ(rows[i].result, s.Replace(rows[i].find, rows[i].with)) << "row " << i;
        EXPECT_EQ(rows[i].expected, Text(s)) << "row " << i;
        EXPECT_EQ(static_cast<int>(strlen(rows[i].expected)), s.length) << "row " << i;
    }
    KwString own("abab");
    EXPECT_EQ(1, own.Replace(own.data + 2, "x")); // a pattern out of its own buffer
    EXPECT_EQ("xx", Text(own));
    KwString self("ab");
    EXPECT_EQ(1, self.Replace("b", self.data));
    EXPECT_EQ("aab", Text(self));

    KwString s("abc");
    EXPECT_EQ(0, s.Replace(nullptr, "x"));
    EXPECT_EQ(0, s.Replace("a", nullptr));
    EXPECT_EQ("abc", Text(s));
}

// Catches: trims that stop at the wrong byte or leave a stale length.
TEST(StringTrim, BlanksBothEnds)
{
    KwString right("ab \r\n");
    right.TrimRight();
    EXPECT_EQ("ab", Text(right));
    EXPECT_EQ(2, right.length);
    KwString left("\t ab");
    left.TrimLeft();
    EXPECT_EQ("ab", Text(left));
    KwString inner(" a b ");
    inner.TrimLeft();
    inner.TrimRight();
    EXPECT_EQ("a b", Text(inner));
    KwString allBlank(" \t\r\n");
    allBlank.TrimLeft();
    EXPECT_EQ(nullptr, allBlank.data);
    KwString untouched("x");
    untouched.TrimLeft();
    untouched.TrimRight();
    EXPECT_EQ("x", Text(untouched));
}

// Catches: a comparison that lets an empty side reach _stricmp, or one
// that folds case of double-byte text.
TEST(StringCompare, CompareNoCaseAndEquality)
{
    EXPECT_EQ(0, KwString("abc").CompareNoCase("ABC"));
    EXPECT_EQ(0, KwString("").CompareNoCase(""));
    EXPECT_EQ(-1, KwString("").CompareNoCase("a"));
    EXPECT_EQ(1, KwString("a").CompareNoCase(""));
    EXPECT_EQ(1, KwString("a").CompareNoCase(static_cast<const char*>(nullptr)));
    EXPECT_LT(KwString("abc").CompareNoCase("abd"), 0);
    EXPECT_GT(KwString("b").CompareNoCase(KwString("A")), 0);

    EXPECT_EQ(0, KwString("") != static_cast<const char*>(nullptr));
    EXPECT_EQ(1, KwString("a") != static_cast<const char*>(nullptr));
    EXPECT_EQ(1, KwString("abc") != "abd");
    EXPECT_EQ(1, KwString("abc") != "ab");
    EXPECT_EQ(1, KwString("abc") != "ABC");
    EXPECT_EQ(0, KwString("abc") != KwString("abc"));
    EXPECT_EQ(1, KwString("abc") != KwString("abC"));
    EXPECT_EQ(1, KwString("") == "");
}

// Under GBK a trail byte may fall in the ASCII letter range (0x41 to 0x5A,
// 0x61 to 0x7A): folding it made two different characters equal, such as
// the sibling folders a record lists for the uninstaller. Under 1252 the same
// bytes are two single-byte characters and fold like any others.
TEST(StringCompare, CompareNoCaseFoldsOnlySingleByteCharacters)
{
    const bool gbk = GetACP() == 936;
    const struct {
        const char* a;
        const char* b;
        int sign936;
        int sign1252;
    } rows[] = {
        {"Pixmo\x81\x41", "PIXMO\x81\x61", -1, 0},     // trail bytes A and a
        {"\x81\x61x", "\x81\x41X", 1, 0},
        {"\x81\x41" "ab", "\x81\x41" "AB", 0, 0},       // letters after the character still fold
        {"\xD6\xD0\xCE\xC4", "\xD6\xD0\xCE\xC4", 0, 0},
        {"\x81\x5C", "\x81\x5C" "a", -1, -1},
        {"\x81", "\x81\x41", -1, -1},                     // a lone lead byte before the NUL
        {"\xB0\xA1", "\xB0\xA2", -1, -1},
        {"a\x81\x41", "B", -1, -1},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const int expected = gbk ? rows[i].sign936 : rows[i].sign1252;
        const int forward = KwString(rows[i].a).CompareNoCase(rows[i].b);
        const int backward = KwString(rows[i].b).CompareNoCase(KwString(rows[i].a));
        EXPECT_EQ((forward > 0) - (forward < 0), expected) << "row " << i;
        EXPECT_EQ((backward > 0) - (backward < 0), -expected) << "row " << i << " reversed";
    }
}

// Catches: Append of the string to itself doubling or freeing its own
// text, and Assign stopping at an embedded NUL.
TEST(StringBuild, AssignAppendAndJoin)
{
    KwString s("ab");
    s.Append(s.data);
    EXPECT_EQ("ab", Text(s));
    s.Append(nullptr);
    EXPECT_EQ("ab", Text(s));
    s.Append("cd");
    EXPECT_EQ("abcd", Text(s));
    s.Assign(s.data, 1); // its own data: nothing happens
    EXPECT_EQ("abcd", Text(s));
    s.Assign(s.data + 1, 2);
    EXPECT_EQ("bc", Text(s));
    s.Assign("x\0y", 3);
    EXPECT_EQ(3, s.length);
    EXPECT_EQ(0, memcmp(s.data, "x\0y", 4));
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ("", Text(s));
    s = s;
    EXPECT_EQ("", Text(s));

    KwString a("a");
    EXPECT_EQ("ab", Text(a + "b"));
    EXPECT_EQ("ba", Text("b" + a));
    EXPECT_EQ("aa", Text(a + a));
    EXPECT_EQ("7", Text(KwString(7)));
    EXPECT_EQ("-2147483648", Text(KwString(static_cast<int>(0x80000000))));
    EXPECT_EQ("1.500000", Text(KwString(1.5f)));
    EXPECT_EQ(42, KwString(" 42abc").ToInt());
    EXPECT_EQ(-3, KwString("-3").ToInt());
}

// Catches: a Format that truncates long texts or keeps the old text.
TEST(StringFormat, LongTextsAndNullFormat)
{
    const size_t sizes[] = {0, 999, 1000, 1001, 2500, 10000};
    for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; ++i) {
        std::string expected(sizes[i], 'x');
        KwString s("old");
        s.Format("%s", expected.c_str());
        EXPECT_EQ(expected, Text(s)) << "size " << sizes[i];
        EXPECT_EQ('\0', s.data[s.length]);
    }
    KwString n;
    n.Format("%d-%s-%05.1f", 12, "ab", 2.5);
    EXPECT_EQ("12-ab-002.5", Text(n));
    n.Format(nullptr);
    EXPECT_EQ(nullptr, n.data);
    EXPECT_EQ(0, n.length);
}

// Catches: a Format that grows its buffer for ever when the formatter fails
// for a reason other than space. msvcrt's _vsnprintf answers -1 for a wide
// text with no multibyte form, exactly as it does for a short buffer.
TEST(StringFormat, FormatterErrorEndsTheCall)
{
    KwString* s = new KwString("old");
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread([s, done] {
        const wchar_t unconvertible[] = {0xD800, 0x4E2D, 0};
        s->Format("%ls", unconvertible);
        SetEvent(done);
    }).detach();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(done, 5000)) << "Format did not return";
    CloseHandle(done);
    ASSERT_NE(nullptr, s->data);
    EXPECT_EQ(static_cast<size_t>(s->length), strlen(s->data));
    delete s;
}

// Catches: conversions that ignore the ANSI code page, drop the last
// character or misreport the length. Runs under code pages 936 and 1252.
TEST(StringCodePage, GbkToUtf16AndBack)
{
    UINT codePage = GetACP();
    KwString gbk(GBK_ZHONGWEN);
    const wchar_t* wide = gbk.ToWide();
    ASSERT_NE(nullptr, wide);
    std::wstring expected;
    if (codePage == 936)
        expected = L"\x4E2D\x6587";
    else if (codePage == 1252)
        expected = L"\x00D6\x00D0\x00CE\x00C4"; // each byte is one Latin-1 letter
    else {
        GTEST_SKIP() << "code page " << codePage;
    }
    EXPECT_EQ(expected, std::wstring(wide));

    KwString back;
    back.AssignWide(expected.c_str());
    EXPECT_EQ(std::string(GBK_ZHONGWEN), Text(back));
    EXPECT_EQ(4, back.length);

    // A character the code page cannot hold becomes its default character.
    KwString han;
    han.AssignWide(L"a\x4E2Dz");
    EXPECT_EQ(codePage == 936 ? std::string("a\xD6\xD0z") : std::string("a?z"), Text(han));

    // Mixed text keeps its ASCII in place.
    KwString mixed("C:\\\xD6\xD0\xCE\xC4\\a.txt");
    std::wstring mixedWide(mixed.ToWide());
    EXPECT_EQ(codePage == 936 ? 11u : 13u, mixedWide.size());
    EXPECT_EQ(L"C:\\", mixedWide.substr(0, 3));
    EXPECT_EQ(L"\\a.txt", mixedWide.substr(mixedWide.size() - 6));
}

// Catches: a ToWide that leaks or returns a stale copy, and AssignWide
// edge values.
TEST(StringCodePage, WideEdgeCases)
{
    KwString s("ab");
    const wchar_t* first = s.ToWide();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(std::wstring(L"ab"), first);
    s = "xyz";
    EXPECT_EQ(std::wstring(L"xyz"), s.ToWide());
    EXPECT_EQ(nullptr, KwString("").ToWide());

    s.AssignWide(nullptr);
    ASSERT_NE(nullptr, s.data);
    EXPECT_EQ(0, s.length);
    s.AssignWide(L"");
    EXPECT_EQ(0, s.length);
    s.AssignWide(L"hello");
    EXPECT_EQ("hello", Text(s));
}
