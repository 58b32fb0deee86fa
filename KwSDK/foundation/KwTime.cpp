/*
 * Keeps a date and time as seven plain integers and converts them to and from file times and text.
 * Nothing derived is stored: day of year, day of week and the file time are worked out from the
 * fields at each call. The fields may therefore hold an impossible date, which shows up only when
 * ToFileTime has the platform check it and returns 0. Setting a date field by field works in the
 * order year, month, day, because the day is checked against the other two.
 */
#include "foundation/KwTime.h"

#include <new>
#include <stdlib.h>
#include <string.h>
#include <time.h>

namespace KwSDK {

namespace {

// File-time ticks from 1601-01-01 to 1970-01-01, and ticks per second.
const int64_t UNIX_EPOCH_TICKS = 116444736000000000LL;
const int64_t TICKS_PER_SECOND = 10000000LL;

bool FitsWord(int32_t value)
{
    return value >= 0 && value <= 0xFFFF;
}

// Cuts the text before the first sep out of *rest as a number and moves
// *rest past the separator; false when there is no separator.
bool CutNumber(const char** rest, char sep, int32_t* value)
{
    // When the separator is missing, neither *rest nor *value has been touched.
    const char* at = strchr(*rest, sep);
    if (!at)
        return false;
    KwString part;
    part.Assign(*rest, static_cast<int>(at - *rest));
    *value = part.ToInt();
    *rest = at + 1;
    return true;
}

} // namespace

KwTime::KwTime()
    : KwObject(), year(1900), month(0), day(0), hour(0), minute(0), second(0), millisecond(0)
{
    AppendTypeName("KwTime");
}

KwTime::KwTime(const KwTime& other)
    : KwObject(other), year(other.year), month(other.month), day(other.day), hour(other.hour),
      minute(other.minute), second(other.second), millisecond(other.millisecond)
{
    AppendTypeName("KwTime");
}

// The fields get their initial values first, so a file time the platform rejects leaves
// "1900-00-00 00:00:00".
KwTime::KwTime(uint32_t low, uint32_t high)
    : KwObject(), year(1900), month(0), day(0), hour(0), minute(0), second(0), millisecond(0)
{
    AppendTypeName("KwTime");
    FromFileTime(low, high);
}

KwTime::~KwTime() {}

// Copies the seven fields only; the KwObject part of the target stays as it was.
KwTime& KwTime::operator=(const KwTime& other)
{
    year = other.year;
    month = other.month;
    day = other.day;
    hour = other.hour;
    minute = other.minute;
    second = other.second;
    millisecond = other.millisecond;
    return *this;
}

int KwTime::GetDay() { return day; }
int KwTime::GetHour() { return hour; }
int KwTime::GetMinute() { return minute; }
int KwTime::GetMonth() { return month; }
int KwTime::GetSecond() { return second; }
int KwTime::GetYear() { return year; }
int KwTime::GetMillisecond() { return millisecond; }
int64_t KwTime::GetFileTime() { return ToFileTime(); }

int KwTime::GetDayOfYear()
{
    // A rejected date makes ToFileTime return 0, which becomes -11644473600 seconds here;
    // _gmtime64 answers null for that, and the result is -1.
    __time64_t seconds = (ToFileTime() - UNIX_EPOCH_TICKS) / TICKS_PER_SECOND;
    struct tm* parts = _gmtime64(&seconds);
    return parts ? parts->tm_yday : -1;
}

int KwTime::GetDayOfWeek()
{
    __time64_t seconds = (ToFileTime() - UNIX_EPOCH_TICKS) / TICKS_PER_SECOND;
    struct tm* parts = _gmtime64(&seconds);
    return parts ? parts->tm_wday : -1;
}

int KwTime::SetDay(int value)
{
    // The month must already be set: on a new value it is 0, DaysInMonth gives 0 and every day is
    // refused.
    if (!IsValidDate(year, month, value))
        return 0;
    day = value;
    return 1;
}

int KwTime::SetHour(int value)
{
    if (value < 0 || value > 23)
        return 0;
    hour = value;
    return 1;
}

int KwTime::SetMinute(int value)
{
    if (value < 0 || value > 59)
        return 0;
    minute = value;
    return 1;
}

int KwTime::SetMonth(int value)
{
    if (value < 1 || value > 12)
        return 0;
    // 31 January followed by SetMonth(2) gives 31 February, which ToFileTime turns into 0 until
    // the day is set again.
    month = value;
    return 1;
}

int KwTime::SetSecond(int value)
{
    if (value < 0 || value > 59)
        return 0;
    second = value;
    return 1;
}

int KwTime::SetFileTime(uint32_t low, uint32_t high)
{
    return FromFileTime(low, high);
}

int KwTime::SetYear(int value)
{
    // There is no upper limit here; a year above 65535 is stored, but ToFileTime then returns 0.
    if (value < 1900)
        return 0;
    year = value;
    return 1;
}

KwString KwTime::ToString()
{
    KwString text;
    text.Format("%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return text;
}

KwString KwTime::ToDateString()
{
    KwString text;
    text.Format("%04d-%02d-%02d", year, month, day);
    return text;
}

int KwTime::SetMillisecond(int value)
{
    millisecond = value;
    return 1;
}

int KwTime::Reset()
{
    year = 1900;
    month = 0;
    day = 0;
    hour = 0;
    minute = 0;
    second = 0;
    millisecond = 0;
    return 0;
}

int KwTime::Parse(KwString text)
{
    if (text.length <= 0 || !text.data)
        return Reset();
    const char* rest = text.data;
    // The numbers are gathered here first, so a text that fails halfway never mixes its parts with
    // the old fields.
    int32_t parts[5];
    static const char separators[5] = {'-', '-', ' ', ':', ':'};
    // "2024-03-05 07:08:09" is cut into 2024, 3, 5, 7 and 8, leaving "09" in rest. A date alone
    // fails at the third cut, as no space follows the day.
    for (int i = 0; i < 5; ++i) {
        if (!CutNumber(&rest, separators[i], &parts[i]))
            return Reset();
    }
    year = parts[0];
    month = parts[1];
    day = parts[2];
    hour = parts[3];
    minute = parts[4];
    // The seconds have no separator after them; atoi stops at the first non-digit, so "09.250"
    // gives 9.
    second = atoi(rest);
    return 1;
}

int KwTime::FromFileTime(uint32_t low, uint32_t high)
{
    FILETIME fileTime;
    fileTime.dwLowDateTime = low;
    fileTime.dwHighDateTime = high;
    SYSTEMTIME parts;
    if (!FileTimeToSystemTime(&fileTime, &parts))
        return 0;
    year = parts.wYear;
    month = parts.wMonth;
    day = parts.wDay;
    hour = parts.wHour;
    minute = parts.wMinute;
    second = parts.wSecond;
    // Ticks below a millisecond are dropped, so ToFileTime can return up to 9999 ticks less than
    // the value given here.
    millisecond = parts.wMilliseconds;
    return 1;
}

int KwTime::IsValidDate(int y, int m, int d)
{
    // A month outside 1 to 12 has 0 days, which rules out every day without a separate month
    // check.
    int days = DaysInMonth(y, m);
    return days > 0 && d >= 1 && d <= days;
}

int KwTime::DaysInMonth(int y, int m)
{
    switch (m) {
    case 2:
        return IsLeapYear(y) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    default:
        return 0;
    }
}

int KwTime::IsLeapYear(int y)
{
    // 2000 is a leap year through the first test; 1900 fails both, being divisible by 100 but not
    // by 400.
    return (y % 400 == 0) || (y % 4 == 0 && y % 100 != 0);
}

int64_t KwTime::ToFileTime()
{
    // The platform's record holds 16-bit fields: a parsed 70000 must not
    // wrap into a valid year.
    if (!FitsWord(year) || !FitsWord(month) || !FitsWord(day) || !FitsWord(hour) || !FitsWord(minute)
        || !FitsWord(second) || !FitsWord(millisecond))
        return 0;
    SYSTEMTIME parts;
    // The day of the week stays 0; the platform ignores it in this conversion.
    memset(&parts, 0, sizeof parts);
    parts.wYear = static_cast<WORD>(year);
    parts.wMonth = static_cast<WORD>(month);
    parts.wDay = static_cast<WORD>(day);
    parts.wHour = static_cast<WORD>(hour);
    parts.wMinute = static_cast<WORD>(minute);
    parts.wSecond = static_cast<WORD>(second);
    parts.wMilliseconds = static_cast<WORD>(millisecond);
    FILETIME fileTime;
    if (!SystemTimeToFileTime(&parts, &fileTime))
        return 0;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // Midnight on 1601-01-01 also yields 0, so callers cannot tell it from a failure.
    return static_cast<int64_t>((static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime);
}

KwObject* KwTime::Clone()
{
    KwTime* copy = new (std::nothrow) KwTime(*this);
    if (!copy)
        return nullptr;
    // The reference is added on the caller's behalf, who has to release it.
    copy->AddRef();
    return copy;
}

} // namespace KwSDK
