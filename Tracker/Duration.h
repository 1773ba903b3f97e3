#pragma once
// Text form of a duration in whole seconds, as every view, history line and summary shows it.

class CTxt;

// Writes the text of s seconds into out ("45", "30:15", "2:05:09", "1.50Days") and returns
// s modulo 86,400 (with the sign of s).
int FormatDuration(CTxt& out, int s);

// The text of a total as the window and its tooltips show it: with inHours "h:mm" (hours
// without a limit, "35:17" for a week's work), else FormatDuration's. Returns what
// FormatDuration returns.
int FormatShownDuration(CTxt& out, int s, bool inHours);
