// Calendar fields, their text form and parser, and the platform file time.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string>

#include "foundation/KwTime.h"

using namespace KwSDK;

namespace {

// 2011-07-25 10:30:05.250 UTC in 100 ns ticks since 1601 (a Monday, day
// 205 of the year counting from 0).
const uint64_t JULY_25_2011 = 129560634052500000ULL;

std::string Text(KwTime& t)
{
    KwString s = t.ToString();
    return s.data ? s.data : "<null>";
}

} // namespace

// Catches: a new value that reads as a real date anywhere.
TEST(Time, NewValueIsNotADate)
{
    KwTime t;
    EXPECT_EQ("1900-00-00 00:00:00", Text(t));
    EXPECT_STREQ("1900-00-00", t.ToDateString().data);
    EXPECT_EQ(0, t.ToFileTime());
    EXPECT_EQ(0, t.GetFileTime());
    EXPECT_EQ(-1, t.GetDayOfWeek());
    EXPECT_EQ(-1, t.GetDayOfYear());
}

// Catches: a parser that needs two-digit fields, checks ranges, accepts a
// missing separator, or keeps half of a failed parse.
TEST(Time, ParseForms)
{
    struct Row {
        const char* text;
        int result;
        const char* written;
    } rows[] = {
        {"2011-07-25 10:30:05", 1, "2011-07-25 10:30:05"},
        {"2011-7-5 1:2:3", 1, "2011-07-05 01:02:03"},
        {"2011-13-40 99:99:99", 1, "2011-13-40 99:99:99"},
        {"-- ::", 1, "0000-00-00 00:00:00"},
        {" 2011-+7-x5 1:2:3abc", 1, "2011-07-00 01:02:03"},
        {"2011-07-25", 0, "1900-00-00 00:00:00"},
        {"2011-07-25 10:30", 0, "1900-00-00 00:00:00"},
        {"2011/07/25 10:30:05", 0, "1900-00-00 00:00:00"},
        {"", 0, "1900-00-00 00:00:00"},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        KwTime t;
        t.SetYear(2020);
        t.SetMonth(5);
        EXPECT_EQ(rows[i].result, t.Parse(KwString(rows[i].text))) << "row " << i;
        EXPECT_EQ(rows[i].written, Text(t)) << "row " << i;
    }
}

// Catches: a weekday or year-day computed in local time or off by one.
TEST(Time, DayOfWeekAndYear)
{
    struct Row {
        const char* text;
        int dayOfWeek;
        int dayOfYear;
    } rows[] = {
        {"2011-07-25 10:30:05", 1, 205},
        {"1970-01-01 00:00:00", 4, 0},
        {"2000-12-31 23:59:59", 0, 365},
        {"2011-12-31 00:00:00", 6, 364},
        {"3000-12-31 23:59:59", 3, 364},
        {"1969-12-31 23:59:59", -1, -1}, // before the run-time library's range
        {"3100-01-01 00:00:00", -1, -1}, // past the run-time library's end in 3001
        {"2011-02-30 00:00:00", -1, -1}, // the platform rejects the date
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        KwTime t;
        ASSERT_EQ(1, t.Parse(KwString(rows[i].text))) << "row " << i;
        EXPECT_EQ(rows[i].dayOfWeek, t.GetDayOfWeek()) << "row " << i;
        EXPECT_EQ(rows[i].dayOfYear, t.GetDayOfYear()) << "row " << i;
    }
}

// Catches: setters that accept out-of-range values or change the field
// when they refuse.
TEST(Time, CheckedSetters)
{
    KwTime t;
    t.Parse(KwString("2011-02-10 10:10:10"));
    EXPECT_EQ(0, t.SetDay(29));
    EXPECT_EQ(10, t.GetDay());
    t.SetYear(2000);
    EXPECT_EQ(1, t.SetDay(29));
    t.SetDay(10);
    EXPECT_EQ(1, t.SetYear(1900));
    EXPECT_EQ(0, t.SetDay(29)); // 1900 is not a leap year
    EXPECT_EQ(0, t.SetHour(24));
    EXPECT_EQ(0, t.SetMinute(-1));
    EXPECT_EQ(0, t.SetSecond(60));
    EXPECT_EQ(0, t.SetYear(1899));
    EXPECT_EQ(0, t.SetMonth(0));
    EXPECT_EQ(0, t.SetMonth(13));
    EXPECT_EQ("1900-02-10 10:10:10", Text(t));
    EXPECT_EQ(1, t.SetHour(23));
    EXPECT_EQ(1, t.SetMinute(59));
    EXPECT_EQ(1, t.SetSecond(0));
    EXPECT_EQ(1, t.SetMonth(12));
    EXPECT_EQ(1, t.SetMillisecond(5000)); // not checked
    EXPECT_EQ("1900-12-10 23:59:00", Text(t));
}

// Catches: wrong month lengths and the century rules of leap years.
TEST(Time, CalendarRules)
{
    KwTime t;
    struct Row {
        int year;
        int month;
        int days;
    } rows[] = {
        {2011, 1, 31}, {2011, 2, 28}, {2012, 2, 29}, {1900, 2, 28}, {2000, 2, 29}, {2100, 2, 28},
        {2011, 4, 30}, {2011, 6, 30}, {2011, 9, 30}, {2011, 11, 30}, {2011, 12, 31}, {2011, 0, 0},
        {2011, 13, 0}, {2011, -1, 0},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        EXPECT_EQ(rows[i].days, t.DaysInMonth(rows[i].year, rows[i].month)) << "row " << i;
        EXPECT_EQ(rows[i].days > 0, t.IsValidDate(rows[i].year, rows[i].month, rows[i].days) != 0) << "row " << i;
        EXPECT_EQ(0, t.IsValidDate(rows[i].year, rows[i].month, rows[i].days + 1)) << "row " << i;
        EXPECT_EQ(0, t.IsValidDate(rows[i].year, rows[i].month, 0)) << "row " << i;
    }
}

// Catches: the halves of a file time swapped, milliseconds lost, or a time
// zone applied.
TEST(Time, FileTimeBothWays)
{
    KwTime t(static_cast<uint32_t>(JULY_25_2011), static_cast<uint32_t>(JULY_25_2011 >> 32));
    EXPECT_EQ("2011-07-25 10:30:05", Text(t));
    EXPECT_EQ(250, t.GetMillisecond());
    EXPECT_EQ(2011, t.GetYear());
    EXPECT_EQ(7, t.GetMonth());
    EXPECT_EQ(25, t.GetDay());
    EXPECT_EQ(10, t.GetHour());
    EXPECT_EQ(30, t.GetMinute());
    EXPECT_EQ(5, t.GetSecond());
    EXPECT_EQ(static_cast<int64_t>(JULY_25_2011), t.ToFileTime());

    KwTime parsed;
    parsed.SetMillisecond(250);
    parsed.Parse(KwString("2011-07-25 10:30:05"));
    EXPECT_EQ(static_cast<int64_t>(JULY_25_2011), parsed.GetFileTime()) << "Parse keeps the millisecond";

    // A time the platform cannot convert leaves the fields alone.
    EXPECT_EQ(0, t.FromFileTime(0, 0x80000000u));
    EXPECT_EQ("2011-07-25 10:30:05", Text(t));
    EXPECT_EQ(1, t.SetFileTime(0, 0));
    EXPECT_EQ("1601-01-01 00:00:00", Text(t));
}

// Catches: a field beyond the platform's 16-bit record wrapping into a
// valid date instead of being refused.
TEST(Time, OversizedFieldsGiveNoFileTime)
{
    KwTime t;
    ASSERT_EQ(1, t.Parse(KwString("70000-01-01 00:00:00"))); // 70000 mod 65536 is 4464
    EXPECT_EQ(0, t.ToFileTime());
    ASSERT_EQ(1, t.Parse(KwString("2011-65537-01 00:00:00")));
    EXPECT_EQ(0, t.ToFileTime());
}

// Catches: a clone that drops a field or comes without its reference.
TEST(Time, CloneCopiesAllFields)
{
    KwTime t(static_cast<uint32_t>(JULY_25_2011), static_cast<uint32_t>(JULY_25_2011 >> 32));
    KwObject* cloned = t.Clone();
    KwTime* clone = dynamic_cast<KwTime*>(cloned);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(static_cast<int64_t>(JULY_25_2011), clone->ToFileTime());
    EXPECT_STREQ("KwObject.KwTime", clone->GetTypePath());
    EXPECT_EQ(0, cloned->Release());
}

// Catches: file times that do not survive the platform's own file record.
TEST(Time, RealFileKeepsTheTime)
{
    char folder[MAX_PATH];
    char path[MAX_PATH];
    ASSERT_NE(0u, GetTempPathA(MAX_PATH, folder));
    ASSERT_NE(0u, GetTempFileNameA(folder, "kwt", 0, path));
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);

    KwTime written;
    ASSERT_EQ(1, written.Parse(KwString("2009-02-28 23:59:58")));
    uint64_t ticks = static_cast<uint64_t>(written.ToFileTime());
    ASSERT_NE(0u, ticks);
    FILETIME set;
    set.dwLowDateTime = static_cast<DWORD>(ticks);
    set.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &set));
    CloseHandle(file);

    WIN32_FILE_ATTRIBUTE_DATA info;
    ASSERT_TRUE(GetFileAttributesExA(path, GetFileExInfoStandard, &info));
    KwTime read(info.ftLastWriteTime.dwLowDateTime, info.ftLastWriteTime.dwHighDateTime);
    EXPECT_EQ("2009-02-28 23:59:58", Text(read));
    EXPECT_EQ(6, read.GetDayOfWeek());
    DeleteFileA(path);
}
