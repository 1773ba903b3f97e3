#pragma once
// CHLXDateTime: the six-byte local date-time (year - 1900, month, day, hour, minute,
// second; all zero = empty) with packed forms yyyymmdd / hhmmss and calendar arithmetic
// through Julian day numbers.
//
// Representable years are 1900-2155 (the Year byte). Setters reject a year outside that
// range (result -1, value unchanged) instead of wrapping it; shifts stop at 1900-01-01
// and 2155-12-31 rather than wrap around.

#include <cstdint>

#include "Core/Text/Compat.h"

class CTxt;

// The numbered text forms of GetTxt and GetStr (M month, D day, Y four-digit year, y two
// digits; m, d two digits; H 24-hour, h 12-hour with AM/PM; i minutes, s seconds).
enum DateTextForm : int {
    DTF_YMD_TIME = 0,               // Ymd H:i:s
    DTF_YMD = 1,                    // Ymd
    DTF_TIME = 2,                   // H:i:s
    DTF_MDYY_TIME = 3,              // M/D/y H:i:s
    DTF_MDYY = 4,                   // M/D/y
    DTF_HM = 5,                     // H:i
    DTF_MDY = 6,                    // M/D/Y
    DTF_TIME_AMPM = 7,              // h:i:sp
    DTF_HM_AMPM = 8,                // h:ip
    DTF_MDY_TIME = 9,               // M/D/Y H:i:s, the history's form
    DTF_STAMP = 10,                 // Ymd_His, for file names
    DTF_HMS_DIGITS = 11,            // His
    DTF_MM_DD_YYYY = 12,            // m/d/Y
    DTF_MM_DD_YYYY_HM = 13,         // m/d/Y H:i
    DTF_MM_DD = 14,                 // m/d
    DTF_MM_DD_YYYY_HM_AMPM = 15,    // m/d/Y h:ip
    DTF_MM_DD_YYYY_TIME_AMPM = 16,  // m/d/Y h:i:sp
    DTF_MM_DD_YYYY_TIME = 17,       // m/d/Y H:i:s
    DTF_MDY_COMMA_TIME = 18,        // M/D/Y,H:i:s
};

// The bare record: no constructor, so it can live in unions and raw records.
class CHLXDateTimePlain {
  public:
    unsigned char Year;  // calendar year - 1900
    unsigned char Month;
    unsigned char Day;
    unsigned char Hour;
    unsigned char Minute;
    unsigned char Second;

    // -1, 0, 1 field by field; depth 1-5 stops after that many fields. Null other: 99.
    int Compare(const CHLXDateTimePlain* other, int depth = 6) const;
};

class CHLXDateTime : public CHLXDateTimePlain {
  public:
    CHLXDateTime() { Reset(); }
    CHLXDateTime& operator=(const CHLXDateTimePlain& other) {
        Copy(&other);
        return *this;
    }
    // A plain record stored elsewhere, seen as a full value (same six bytes).
    static CHLXDateTime* FromPlain(CHLXDateTimePlain* p) { return static_cast<CHLXDateTime*>(p); }

    // State and validity.
    void Reset();
    int IsEmpty() const;
    int IsFilled() const { return IsEmpty() ? 0 : 1; }
    int IsValid() const;
    static int IsDate(unsigned n);
    static int IsTime(unsigned n);
    void Copy(const CHLXDateTimePlain* other);
    int GetYear() const { return Year + 1900; }
    int FixDate();

    // Comparison; a null other means now.
    int Compare(const CHLXDateTimePlain* other, int depth = 6) const;
    int SameDate(const CHLXDateTimePlain* other) const;

    // Setting.
    int SetNow();
    int SetNowGMT();
    int SetNowEST();
    int SetDT(const SYSTEMTIME* st);
    int SetDT(unsigned date, unsigned time);
    int SetDTUnix(long t);
    int SetDTFloat(double d);
    int SetDTJul(int jdn);
    int SetTimeSec(int s);
    int SetTime(unsigned char h, unsigned char m, unsigned char s);
    int SetTimeHMS(int hhmmss);
    int AdjToLocal();

    // Reading.
    int GetDate(int mode = 0) const;
    int GetTime() const { return Hour * 10000 + Minute * 100 + Second; }
    int GetTimeSec() const { return Hour * 3600 + Minute * 60 + Second; }
    int GetTimeShift(int delta) const;
    void GetSYSTEMTIME(SYSTEMTIME* st) const;
    double GetDateFloat() const;
    int GetJulian() const;
    int GetJulianWeek(int mondayFirst = 0) const;
    int GetWeekDay(int mondayFirst = 0) const;
    int GetWeekStart(int mondayFirst = 0) const;
    static int Jan1(int year);
    static int DayYear(int year);
    static int DayMonth(int year, int month);
    // 64-bit: yymmdd * 10,000 no longer fits 32 bits from 2022 on.
    long long GetIntervalIdx(int seconds, int offset = 0) const;
    static int GetDateMDY(int y, int m, int d);
    static int GetTimeHMS(int h, int m, int s);

    // Differences from this value to the other (now when null; the first four also when
    // the other is empty); GetDiffMonth has the opposite sign.
    int GetDiffSec(const CHLXDateTimePlain* other = nullptr) const;
    long long GetDiffSecBig(const CHLXDateTimePlain* other = nullptr) const;
    double GetDiffDays(const CHLXDateTimePlain* other = nullptr) const;
    int GetDiffSecSpan(const CHLXDateTimePlain* other = nullptr) const;
    double GetDiffDaysSpan(const CHLXDateTimePlain* other = nullptr);
    double GetDiffMonth(const CHLXDateTimePlain* other = nullptr) const;

    // Shifting in place.
    void ShiftYear(int n);
    void ShiftMonth(int n);
    void ShiftDate(int n);
    void ShiftTime(int seconds);
    void RoundToNearestSec(int step, int up = 0);

    // Text forms (HLXDateTimeText*.cpp). Keywords "Now", "Today", "NowEST", "TodayEST" and
    // "LIVE" are recognised case-insensitively. Setters return 0 on success.
    int SetDT(const char* text);       // -1 bad date, -2 bad time
    int SetDTCheck(const char* text);  // SetDT, then -1 unless the value is valid
    int SetDate(const char* text);     // date from ParseDateTxt, time 00:00:00; -1 bad date
    int SetTime(const char* text);     // time only, "PM" honoured; -2 bad time
    int SetDTJul(const char* text);
    int SetDTDash(const char* text, int order);  // 1 when the result is valid, else 0
    // which: 'A' access, 'C' creation, 'M' last write, 'S' status modification time.
    int SetDTFile(const char* path, char which);

    // yyyymmdd of a date with month names; 1 bad year, 2 bad month, 3 bad day.
    static int GetDateAlpha(const char* text, int yPos, int mPos, int dPos, char delim);
    // hhmmss, decimal hours allowed ("1.5"); -1 bad hour, -2 bad minute, -3 bad second.
    static int GetTimeAlpha(const char* text);
    static int GetMonthTxt(int month, CTxt& out, int shortForm = 0);
    static int GetWeekDayTxt(int day, CTxt& out, int shortForm = 0, int mondayFirst = 0);
    static int GetWeekDayVal(const char* text, int mondayFirst = 0);

    // The numbered text forms 0-18 (DateTextForm). GetStr leaves out unchanged for an unknown
    // number, GetTxt empties it; both return the length, -1 for an unknown number.
    int GetStr(CString& out, int format) const;
    int GetTxt(CTxt& out, int format) const;
    // Duration from this value to the other (now when null or empty) in words.
    int GetDurTxt(CTxt& out, const CHLXDateTimePlain* other = nullptr) const;
    int GetDurTxtHMS(CTxt& out, const CHLXDateTimePlain* other = nullptr) const;

    // Today as DTF_MM_DD_YYYY, now as DTF_MDY_TIME; return the length.
    static int GetCurrDateCTxt(CTxt& out);
    static int GetCurrDate(CString& out);
    static int GetCurrDateTimeCTxt(CTxt& out);
    static int GetCurrDateTime(CString& out);

    // Internet time (InternetTime*.cpp, Core/DateTime/InternetTime.h): this value from a time
    // page; text gets format 0 or a message; wait 1 polls for the page's next second.
    int SetNowTimeEST(CTxt& text, int wait);
    int SetNowTimeGov(CTxt& text, int wait);
    int SetNowNavy(CString& text, int wait);
    int SetNowURL();
    // Sets the computer's clock to this value taken as universal time.
    int SyncGMT(CTxt& text, float* adjusted);

  private:
    // Month and day form a real calendar date (the time is not looked at).
    bool IsDateValid() const;
    // Sets the date from a Julian day number; false (nothing set) outside 1900-2155.
    bool SetDateFromJulian(long long jdn);
    void StepDay(int dir);
};

// yyyymmdd of a US date ('3/12/2005', '3/12/05', '3/12', '20050312', '050312'); -1 unreadable,
// -2 bad month, -3 bad day.
int ParseDateTxt(const char* text);
// hhmmss of '14:30', '14:30:05', '9', '930', '93000'; -1 bad hour, -2 bad minute, -3 bad second.
int ParseTimeTxt(const char* text);

static_assert(sizeof(CHLXDateTimePlain) == 6, "the date-time record is six bytes");
static_assert(sizeof(CHLXDateTime) == 6, "CHLXDateTime adds no field");

class CHLXDateTimeInterval {
  public:
    CHLXDateTime Start;
    CHLXDateTime End;
    int32_t Value = 0;
};
