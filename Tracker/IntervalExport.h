#pragma once
// Export of recorded intervals in open formats: the history's own CSV, JSON (one object per
// interval) and iCalendar (the items as a VTODO tree, one VEVENT per interval).

#include <string>

#include "Core/DateTime/HLXDateTime.h"
#include "Core/Text/PtrArray.h"

enum class EExportFormat { Csv, Json, ICal };

// "csv", "json", "ical" or "ics" (any case); false for anything else.
bool ParseExportFormat(const std::string& name, EExportFormat& out);
// The file name extension of a format, with its dot.
const char* ExportExtension(EExportFormat format);

class CTaskEvent;
class CTxt;

// The history line of an interval (without its line end), as the tracker writes it.
void FormatEventRecord(const CTaskEvent& e, CTxt& out);

// Writes the intervals among events (of CTaskEvent; Login and Logout left out) whose start lies
// in [from, to] (an empty bound is no bound), in start order, into out. The number written.
int ExportEvents(const SPtrArray& events, const CHLXDateTime& from, const CHLXDateTime& to,
                 EExportFormat format, std::string& out);
