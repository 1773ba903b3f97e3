#include "Tracker/Duration.h"

#include <cstdlib>

#include "Core/Text/Txt.h"

int FormatDuration(CTxt& out, int s) {
    out.Format("%d", s);
    const int r = s % 86400;
    if (r > 60) out.Format("%d:%02d", (r % 3600) / 60, r % 60);
    if (r >= 3600) out.Format("%d:%02d:%02d", r / 3600, (r % 3600) / 60, r % 60);
    // The day count is taken in single precision, as the history has always shown it.
    const float q = static_cast<float>(s) * (1.0f / 86400.0f);
    if (q > 1.0f) out.Format("%.2fDays", static_cast<double>(q));
    return r;
}

int FormatShownDuration(CTxt& out, int s, bool inHours) {
    const int r = FormatDuration(out, s);
    if (inHours) out.Format("%d:%02d", s / 3600, std::abs(s % 3600) / 60);
    return r;
}
