#pragma once
// CTxtArray: an ordered list of owned CTxt objects (lines of a file, fields of a record,
// name|value pairs, directory listings). Element slots hold CTxt*; a slot may be null where
// SetAt grew the array over a gap, and an element may be a CTxt without buffer. Both read as
// "no text".

#include "Core/Text/Compat.h"
#include "Core/Text/PtrArray.h"
#include "Core/Text/Txt.h"

class CTxtArray : public SPtrArray {
  public:
    CTxtArray();
    ~CTxtArray() override;
    CTxtArray(const CTxtArray&) = delete;
    CTxtArray& operator=(const CTxtArray&) = delete;

    // Sort-key style of the directory loaders: 0 plain path; 1 creation time; 2 last-write
    // time; 3 modification time as a number.
    int TimeStyle = 0;

    // Elements (0-based).
    int Add(const char* s);             // index of the new element, -1 when out of memory
    void Insert(int i, const char* s);  // before i; i < 0 does nothing
    int SetAt(int i, const char* s);    // 0; -1 when i < 0
    int RemoveAt(int i);                // 0; -1 when i is out of range
    void RemoveAll();
    CTxt* GetAt(int i) const;           // null when out of range or missing
    const char* GetAtTxt(int i) const;  // null when out of range or without text
    int GetDelimTxt(CTxt& out, char delim) const;
    int Compare(CTxtArray* other) const;  // -1 sizes differ, -2 texts differ, 0 equal
    void Sort();                          // ascending, case-insensitive

    // Search.
    int FindString(const char* s) const;
    int AddIfNew(const char* s);
    int AddIfNewIdx(const char* s);
    int FindStringStart(const char* prefix) const;
    int FindStringSegment(const char* seg) const;
    int FindValue(const char* name, CTxt& value, int report) const;
    int FindValueReset(const char* name, CTxt& value, int report) const;
    int SetValue(const char* name, const char* value);

    // Loading; each loader empties the array first unless said.
    int LoadFromTxt(const char* text);
    int LoadFromFields(const char* text, char delim);
    int LoadFromTxtArray(CTxtArray* other, int append);
    int LoadFromStrArray(CStringArray& a);
    int LoadFromFile(const char* path, CTxt& err);
    int LoadFromFileBuf(const char* path, CTxt& err, int maxLines);
    int LoadFromCSV(const char* path, CTxt& err);

    // Directory listings; see TxtArrayDir.cpp.
    int LoadFromDir(const char* dir, int descend, int noFiles, const char* pattern, int level,
                    int verbose);
    int LoadFromDirNoSort(const char* dir, int descend, int noFiles, const char* pattern, int level,
                          int verbose);
    int LoadFromDirSortTime(const char* dir, int descend, int noFiles, const char* pattern,
                            int level, int verbose);
    int LoadFromDirSortTimeStyle(int style, const char* dir, int descend, int noFiles,
                                 const char* pattern, int level, int verbose);
    int LoadFromFilesFromTree(const char* dir, const char* ext, int level, int verbose);

    // Saving.
    int SaveToFile(const char* path, CTxt& err, int maxLines) const;
    int SaveToNextFile(const char* pattern, CTxt& err) const;

    // Longest line a line loader keeps; the rest of a longer line is dropped.
    static constexpr int kMaxLine = 99999;
    // Longest value FindValue copies.
    static constexpr int kMaxValue = 10000;

  private:
    // Index of the first pair named name, or -1.
    int FindPair(const char* name) const;
};
