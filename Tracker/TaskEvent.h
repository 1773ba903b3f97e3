#pragma once
// CTaskEvent: one recorded or loaded interval (or a Login / Logout system event).
//
// A history holds up to millions of events that repeat a handful of user names, categories
// and item paths, so those texts are interned: CSharedText keeps one process-wide copy of
// each distinct text and an event holds only pointers to them.

#include <cstddef>

#include "Core/DateTime/HLXDateTime.h"

class CTrackerModel;
class CTxt;

// An immutable text shared by every holder of the same characters. Never null; assigning
// interns the text (the copies live until the process ends). Safe to use from any thread.
class CSharedText {
  public:
    CSharedText() = default;
    CSharedText(const char* s) : m_p(Intern(s)) {}
    CSharedText& operator=(const char* s) {
        m_p = Intern(s);
        return *this;
    }
    operator const char*() const { return m_p; }
    const char* c_str() const { return m_p; }
    int GetLength() const;
    bool IsEmpty() const { return m_p[0] == 0; }

    // The shared copy of s (of its first len bytes when len >= 0); "" for null.
    static const char* Intern(const char* s, int len = -1);
    // A text Intern returned, taken as it is without a look-up.
    static CSharedText FromShared(const char* shared) {
        CSharedText t;
        t.m_p = shared;
        return t;
    }

  private:
    const char* m_p = "";
};

class CTaskEvent {
  public:
    CSharedText userId;    // line field 1
    CSharedText category;  // field 2: the top-level category (empty for system events)
    CSharedText itemPath;  // field 11: "Work/Project1/", or "Login" / "Logout"
    CHLXDateTime start;    // field 4
    CHLXDateTime end;      // field 5 (empty for Login)
    int durationSeconds = -1;
    int level = -1;     // Level field minus 1: 0 category, 1 branch, 2 sub-branch, -1 system
    float rate = 0.0f;  // the effective rate written with the event
    CTrackerModel* model = nullptr;

    // Events come from slabs shared by a thread's allocations: a history of a million events
    // is a million allocations, which the general heap serves more slowly and less tightly.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
};

// System events are written through pseudo items: the item argument of FormatEventLine and
// OutputEvent is a real item or one of these.
enum { EVT_HEADER = 0, EVT_LOGIN = 1, EVT_LOGOUT = 2 };

class CTaskItem;
// The pseudo item of EVT_HEADER, EVT_LOGIN or EVT_LOGOUT.
CTaskItem* SystemEventItem(int which);
// EVT_HEADER, EVT_LOGIN or EVT_LOGOUT for a pseudo item, -1 for a real item.
int GetSystemEvent(const CTaskItem* item);

// Splits a history line in place at its commas; a field that starts with a double quote is
// read as a CSV quoted field and unquoted. fields[i] then points at field i + 1. Fields
// beyond maxFields are dropped. The number of fields stored.
int SplitEventLine(char* line, char** fields, int maxFields);
// Fills ev from a history line the way LoadEvents reads it: user and category (trimmed of
// blanks), start and end (parsed when not empty), level (the Level field minus 1), the
// duration from start to end (0 without an end), rate and item path. The line is split in
// place. false, ev partly filled, when the line cannot be used: fewer than 11 fields or a
// start that is not a valid date-time.
bool ReadEventLine(char* line, CTaskEvent& ev);
// Appends text to out as one line field: in double quotes, inner quotes doubled, when it
// holds a comma or a double quote; as it is otherwise. A control character (a line break
// above all) becomes a space: an event is always exactly one line.
void AppendEventField(CTxt& out, const char* text);
// Whether the byte is a control character (below a blank, or DEL).
inline bool IsControlChar(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}
// Replaces every control character of text by a space, in place. The number replaced.
int ReplaceControlChars(char* text);
