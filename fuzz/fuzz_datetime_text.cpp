// libFuzzer target for the date-time text parsers: any text is read by every setter and parser.
// A value a setter accepts as valid must come back the same when written in the long form and
// read again, and the parsers' results stay within their documented codes.

#include <cstdint>
#include <string>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Text/Txt.h"
#include "fuzz/FuzzSupport.h"

using fuzz::Check;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init("FuzzDateTime");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in{data, size};
    const int order = in.Byte() % 4;
    const int pos = in.Byte();
    const std::string text = in.Rest();
    const char* s = text.c_str();

    CHLXDateTime dt;
    if (dt.SetDTCheck(s) == 0) {
        Check(dt.IsValid() != 0);
        CTxt back;
        Check(dt.GetTxt(back, 9) > 0);
        CHLXDateTime again;
        Check(again.SetDT(back) == 0);
        Check(again.GetDate() == dt.GetDate() && again.GetTime() == dt.GetTime());
    }
    const int r = dt.SetDT(s);
    Check(r == 0 || r == -1 || r == -2);
    dt.SetDate(s);
    dt.SetTime(s);
    dt.SetDTJul(s);
    dt.SetDTDash(s, order);
    for (int f = 0; f <= 18; ++f) {
        CTxt out;
        dt.GetTxt(out, f);
    }

    const int date = ParseDateTxt(s);
    Check(date >= -3);
    const int time = ParseTimeTxt(s);
    Check(time >= -3);
    if (time >= 0) Check(time / 10000 < 100 && time / 100 % 100 < 60 && time % 100 < 60);
    CHLXDateTime::GetDateAlpha(s, pos & 3, (pos >> 2) & 3, (pos >> 4) & 3, (pos & 64) ? '-' : ' ');
    CHLXDateTime::GetTimeAlpha(s);
    CHLXDateTime::GetWeekDayVal(s, pos & 1);
    return 0;
}
