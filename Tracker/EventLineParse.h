#pragma once
// CEventLineReader: history lines read into events at load speed.
//
// The lines the tracker writes itself (no quotes, dates as "m/d/yyyy hh:mm:ss", plain
// numbers) are read straight from the file's bytes: the fields are found in one pass, the
// texts interned through a small cache, the dates checked without the general parser. Any
// other line goes to ReadEventLine, so every line gives the event ReadEventLine gives.
// One reader per thread.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Tracker/TaskEvent.h"

// A history line keeps at most this many bytes (CRs not counted); the rest is dropped
// before the line is read. Three names of at most 255 characters, dates and numbers come to
// about 1,000.
constexpr int kHistoryLineMax = 8192;

class CEventLineReader {
  public:
    // Reads one line of [line, line + len), without its line end: CRs are dropped and the
    // line cut at kHistoryLineMax bytes, then it is read as ReadEventLine reads it. false when
    // the line cannot be used (ev partly filled).
    bool Read(const char* line, size_t len, CTaskEvent& ev);

  private:
    bool ReadPlain(const char* line, size_t len, CTaskEvent& ev);
    bool ReadCopy(const char* line, size_t len, CTaskEvent& ev);
    // The shared copy of [s, s + len).
    const char* Shared(const char* s, size_t len);

    struct Slot {
        const char* text = nullptr;
        size_t len = 0;
        uint64_t hash = 0;
    };
    static constexpr int kSlotBits = 12;
    static constexpr size_t kSlots = size_t{1} << kSlotBits;
    Slot m_slots[kSlots];
    std::string m_copy;
};

// The history's date-time form "m/d/yyyy hh:mm:ss" (one or two digits, a year of one to four)
// in [s, e), already trimmed. true and out set when it is that form and a valid date-time;
// false (out untouched) for anything else, which is left to the general parser.
bool ParseHistoryStamp(const char* s, const char* e, CHLXDateTime& out);
// Seconds from one valid date-time to another, as CHLXDateTime::GetDiffSec counts them.
int StampDiff(const CHLXDateTimePlain& from, const CHLXDateTimePlain& to);
// atof of the field [s, e) when it is plain digits with an optional point and digits; false
// (out untouched) for any other field.
bool ParsePlainRate(const char* s, const char* e, double& out);
