#pragma once
// CValueStrArray: name|value pairs on a string array; the database manager keeps its report
// variables in one. A pair is one string "name|value"; the name is the text before the
// first '|', compared case-insensitively.

#include "Core/Text/Compat.h"
#include "Core/Text/Txt.h"

class CValueStrArray : public CStringArray {
  public:
    // Index of the first pair named name; value receives its value (at most 10,000
    // characters). -1 when none, with value = "<name> to found" when report is 1.
    int FindValue(const char* name, CTxt& value, int report) const;
    // value not null: replaces the first pair of that name in place or appends one; returns
    // its index. value null: removes the first pair and returns its former index, or -1.
    int SetValue(const char* name, const char* value);

    int m_nValue = 0;

  private:
    int FindPair(const char* name) const;
};
