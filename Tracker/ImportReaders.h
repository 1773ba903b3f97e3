#pragma once
// Readers of other trackers' files. Each turns a file into intervals with an item path, a
// start and an end as instants; nothing read changes a statement or a path beyond the file.

#include <string>
#include <vector>

struct CImportInterval {
    std::vector<std::string> path;  // item names from the category down
    long long start = -1;           // seconds since the epoch
    long long end = -1;             // -1: still running
    std::string user;               // empty: the user of the document
    double rate = 0;                // 0: the item's own
    std::string where;              // where it was read, for messages ("line 12")
    // The source keeps local wall-clock times and measures them as such (no daylight-saving
    // cut: its own totals count an interval over a change by its clock times).
    bool wallClock = false;
};

struct CImportSource {
    std::vector<CImportInterval> intervals;
    std::vector<std::string> problems;  // records that could not be read, each with its place
};

enum class EImportFormat { Timewarrior, Hamster, ICal, Csv, Json };

// "timewarrior" (or "timew"), "hamster", "ical" (or "ics"), "csv", "json"; false otherwise.
bool ParseImportFormat(const std::string& name, EImportFormat& out);

// Reads path in the format. columns: the generic CSV's mapping (see ReadCsvIntervals). 0, or -1
// with the reason in error when the file cannot be read at all.
int ReadImportSource(EImportFormat format, const std::string& path, const std::string& columns,
                     CImportSource& out, std::string& error);

// Timewarrior: its export (a JSON array), or its data folder (the folder holding the monthly
// "yyyy-mm.data" files, or the database folder above it). Tags in their order are the path.
int ReadTimewarrior(const std::string& path, CImportSource& out, std::string& error);
// A timewarrior data line ("inc 20240329T090000Z - 20240329T103000Z # work \"x y\"").
bool ReadTimewarriorLine(const char* line, size_t length, CImportInterval& out);
// Hamster's SQLite database: category/activity as the path (activities without a category
// under "Unsorted"). The file is read from a copy, so the tracker's own is never touched.
int ReadHamster(const std::string& path, CImportSource& out, std::string& error);
// iCalendar: VTODOs form the tree (RELATED-TO names the parent), VEVENTs are the intervals
// (their RELATED-TO names the item; else DESCRIPTION as a path; else SUMMARY).
int ReadICal(const std::string& path, CImportSource& out, std::string& error);
// CSV with a header line. columns: "start=NAME,end=NAME,duration=NAME,path=NAME,user=NAME,
// rate=NAME" (any subset; names of header columns, without case); by default the history's own
// columns (Start, End, ItemPath, UserID, Rate). Times as ISO 8601 or the history's own form;
// a duration in seconds or h:mm:ss. The path is split at '/'.
int ReadCsvIntervals(const std::string& path, const std::string& columns, CImportSource& out,
                     std::string& error);
// The JSON export of this program (an array of objects with item, start, end, user, rate).
int ReadJsonIntervals(const std::string& path, CImportSource& out, std::string& error);

// Splits a path at '/' into its names (empty names dropped).
std::vector<std::string> SplitItemPath(const std::string& path);
// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& out);
