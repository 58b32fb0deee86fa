// A calendar date and time of day as separate fields, with its text form and
// the platform's file time. No time zones: the fields are read and written
// as UTC.
#ifndef KWSDK_FOUNDATION_KWTIME_H
#define KWSDK_FOUNDATION_KWTIME_H

#include <stdint.h>

#include "foundation/KwObject.h"
#include "foundation/KwString.h"

namespace KwSDK {

// A new value is "1900-00-00 00:00:00", not a valid date. The setters check
// their own field only; Parse and FromFileTime store what they are given.
class KwTime : public virtual KwObject {
public:
    KwTime();
    KwTime(const KwTime& other);
    // A file time split into its 32-bit halves: 100 ns ticks since 1601.
    KwTime(uint32_t low, uint32_t high);
    virtual ~KwTime();
    KwTime& operator=(const KwTime& other);

    virtual int GetDay();
    // 0 for 1 January; -1 outside the years 1970 to 3000 or for no valid date.
    virtual int GetDayOfYear();
    // 0 for Sunday; -1 as for GetDayOfYear.
    virtual int GetDayOfWeek();
    virtual int GetHour();
    virtual int GetMinute();
    virtual int GetMonth();
    virtual int GetSecond();
    virtual int64_t GetFileTime();
    virtual int GetYear();
    virtual int SetDay(int day);
    virtual int SetHour(int hour);
    virtual int SetMinute(int minute);
    // The day is not checked again.
    virtual int SetMonth(int month);
    virtual int SetSecond(int second);
    virtual int SetFileTime(uint32_t low, uint32_t high);
    virtual int SetYear(int year);
    // "YYYY-MM-DD hh:mm:ss", without milliseconds.
    virtual KwString ToString();
    // "YYYY-MM-DD"; Parse does not accept it.
    virtual KwString ToDateString();
    virtual int SetMillisecond(int millisecond);
    virtual int GetMillisecond();
    // Back to the initial values; returns 0.
    virtual int Reset();
    // "year-month-day hour:minute:second", each part as atoi reads it, no
    // range checks; the millisecond is kept. A missing separator resets the
    // value and returns 0.
    virtual int Parse(KwString text);
    // 0 with the fields unchanged when the platform rejects the time.
    virtual int FromFileTime(uint32_t low, uint32_t high);
    virtual int IsValidDate(int year, int month, int day);
    // 0 for a month outside 1 to 12.
    virtual int DaysInMonth(int year, int month);
    // Gregorian rule for every year.
    virtual int IsLeapYear(int year);
    // 0 when the platform rejects the fields as a date.
    virtual int64_t ToFileTime();

    KwObject* Clone() override;

private:
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
    int32_t millisecond;
};

} // namespace KwSDK

#endif
