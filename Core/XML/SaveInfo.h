#pragma once
// SAVE_INFO: the context of one XML save, handed down the writer's walk; XMLPersistDType: the
// value types SaveBTOA turns into attribute text.

#include <cstdio>

#include "Core/Text/TxtArray.h"

struct SAVE_INFO {
    long maxDepth = 9999;  // children of elements at this depth or deeper are not written; < 0: all
    long flags = 0;        // SAVE_FLG_TRACE
    long count = 0;        // elements written so far (keeps growing across saves)
    CTxtArray excludedTags;  // elements with these tags are not written, nor their subtrees
    FILE* file = nullptr;    // the open output
    int writeError = 0;      // set by the walk when a write fell short: the save is not committed
};

// Flags of SaveXML and SAVE_INFO.
constexpr long SAVE_FLG_TRACE = 0x02;   // trace every element written
constexpr long SAVE_FLG_BACKUP = 0x10;  // also write a dated copy under "Backup/"
constexpr long SAVE_FLG_BOXES = 0x20;   // show failures in message boxes

// Results of SaveXML besides the element count.
constexpr int SAVE_ERR_MEMORY = -1;  // no buffer for the start element
constexpr int SAVE_ERR_OPEN = -2;    // the file cannot be created
constexpr int SAVE_ERR_WRITE = -3;   // a write, sync or rename failed; the old file is untouched

// Each element is formatted into one buffer of this size (grown only for a larger element).
constexpr int SAVE_BUFFER_SIZE = 100000;

enum XMLPersistDType {
    PDT_CSTRING = 0,  // CString
    PDT_CHARPTR = 1,  // NUL-terminated characters
    PDT_CHAR = 2,
    PDT_SHORT = 3,
    PDT_INT = 5,
    PDT_INT64 = 6,
    PDT_HEX = 7,
    PDT_BYTE = 8,
    PDT_WORD = 9,
    PDT_UINT = 11,
    PDT_UINT64 = 12,
    PDT_FLOAT = 13,
    PDT_DOUBLE = 14,
    PDT_BOOL8 = 15,
    PDT_BOOL16 = 16,
    PDT_BOOL32 = 17,
    PDT_SIGN = 18,
    PDT_SHORT3 = 19,  // three int16 in a row
    PDT_BYTE3 = 20,   // three uint8 in a row
};
