#pragma once
// CTxt: the system's owned, growable, NUL-terminated byte string, and the free text
// functions on plain character buffers (strfld, FieldCount, CompareNoCase ...).
//
// Storage: the buffer comes from malloc and is sized exactly new length + 2 whenever it must
// grow (no geometric growth, it never shrinks except by release). Allocation failure throws
// std::bad_alloc, the only exception the class raises. Operations that report failure return a
// negative number and, for file operations, replace the text with the message.
// A text may hold NUL bytes inside its length after LoadFromFile, BinaryRead or ConvHex(0);
// its C-string view then ends at the first NUL.

#include <cstdarg>
#include <cstddef>
#include <cstdio>

#include "Core/Text/Compat.h"

class CTxtArray;

class CTxt {
  public:
    CTxt();
    CTxt(const char* s);
    CTxt(const CTxt& other);
    CTxt(CTxt&& other) noexcept;
    ~CTxt();

    // Storage and access.
    void Empty();
    void Reset();
    void ReleaseBuffer();
    void SetTxt(const char* s);
    CTxt& operator=(const char* s);
    CTxt& operator=(const CTxt& other);  // a text without buffer releases this one too
    CTxt& operator=(CTxt&& other) noexcept;
    CTxt& operator+=(const char* s);
    operator const char*();
    operator const char*() const;  // never null: "" for a text without buffer
    char* GetData() const { return m_data; }
    int GetLength() const { return m_length; }
    int GetCapacity() const { return m_capacity; }
    int IsEmpty() const { return m_length < 1 ? 1 : 0; }
    int IsFilled() const { return m_length > 0 ? 1 : 0; }
    void MakeEmpty();
    char& operator[](int i) { return m_data[i]; }
    char operator[](int i) const { return m_data[i]; }
    char GetAt(int i) const { return m_data[i]; }
    void SetAt(int i, char c) { m_data[i] = c; }
    void MakeLength(int n);
    int AddTxt(const char* s);
    int Add(char c);
    int InsertAt(int pos, const char* s);
    int InsertAt(int pos, char c);
    void SetTxtFixLen(const char* s, int n);
    int FillChar(char c, int n);
    // Every element followed by CR LF; defined with the text array (TxtFromArray.cpp).
    int LoadFromArray(CTxtArray* a);

    // Editing.
    int Replace(char a, char b);
    int RemoveChar(char c);
    int RemoveCharList(const char* set);
    int ExtractChar(const char* set);
    int RemoveFromText(const char* sub);
    int RemoveRange(int start, int count);
    int Trim(char c);
    int TrimRight(char c);
    int TrimNum(int withParens);
    void MakeUpper();
    void MakeLower();
    int MaskNonPrintable();
    int MaskNonVar(int replace, const char* allowed);

    // Search.
    int FindChar(char c) const;
    int FindCharList(const char* set) const;
    static int FindStringArray(CStringArray& a, const char* s);
    int GetField(const char* src, char delim, int trimRight);

    // Conversions; each replaces the text and returns the new length. ConvHTM2TXT drops a
    // decoded NUL byte ("%00") rather than cutting the text there. ConvHex(0) keeps decoded NUL
    // bytes inside the length (the reverse of ConvHex(1)) and returns -2, text unchanged, for an
    // odd number of characters; both forms return -1 for an empty text.
    int ConvTxt2XML();
    int ConvXML2Txt();
    int ConvHTM2TXT();
    int ConvCRLF(int decode);
    int ConvHex(int encode);

    // Numbers and hexadecimal. GetHex and MakeHexValue work on the low 32 bits.
    int MakeValueTxt(double v, int decimals);
    const char* GetHex(unsigned long v, int bytes);
    int MakeHexValue(int v, int digits);
    const char* GetHexArray(const unsigned char* p, int n);

    // Paths ('/' inside the system).
    void MakeFn();
    void MakeFnDOS();
    int GetFileTxt(int part, CTxt& out) const;
    static int GetExeName(CTxt& out, int part);
    int IsSameFileTxt(const char* other, int part) const;
    int MakeFileExt(const char* ext);
    int MakeFileName(const char* name, const char* ext);
    int AddToFn(const char* suffix, int dash);
    int AppendFileLocation(const char* file, int line, const char* fmt = nullptr);
    // The first unused name of pattern, whose run of two or more '%' is the zero-padded number:
    // returns the number (the text holds the name), -1 without a run (message in the text).
    int GetNextFile(const char* pattern);

    // Files. Failures replace the text with the message. SaveToFile returns -2 ("Cannot write
    // '%s' (%s)") when the bytes could not all be written. BinaryRead rejects a count below 1
    // and leaves the text unchanged on -1. PrintFile dumps 2-byte records for recordLength 2
    // and 4-byte records otherwise; the text holds the dump afterwards, -4 when it cannot be
    // written.
    int LoadFromFile(const char* path);
    int SaveToFile(const char* path, int append = 0);
    int BinarySave(FILE* f);
    int BinaryRead(FILE* f);
    int PrintFile(const char* path, int recordLength, int withOffsets);

    // Formatting and messages.
    // Format/FormatV: printf formatting, cut to kMaxFormatLength characters. Returns the new
    // length; -1 (text empty) for a null format or an encoding error.
    // Format(id, ...) takes the format from LoadStringResource(id); an unknown id leaves the
    // text empty and returns -1.
    int Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    int Format(unsigned id, ...);
    int FormatV(const char* fmt, va_list args) __attribute__((format(printf, 2, 0)));
    // FormatMessage: inserts %1 .. %99 from the arguments, which are const char* texts unless
    // the insert names a printf conversion as in "%1!d!" (d i u x X o c take an int, with l or
    // ll a long or long long; e f g a a double; s a text; width and precision may be given,
    // '*' is not supported). Escapes: %% -> '%', %n -> CR LF, %r -> CR, %t -> TAB,
    // %. -> '.', %! -> '!', "% " -> ' ', %0 ends the text. Any other '%' is copied. The caller
    // passes at least as many arguments as the highest insert number. Returns the new length;
    // the id form returns -1 (text empty) for an unknown id.
    int FormatMessage(const char* fmt, ...);
    int FormatMessage(unsigned id, ...);
    int FormatMessageV(const char* fmt, va_list args);
    // The C library's text for errno (at most 1000 characters); returns the length.
    int GetSysErrMsg();
    static void Shutdown() {}

    static constexpr int kMaxFormatLength = 100000;

  private:
    void Reserve(int length);                         // capacity >= length + 2, text kept
    void Assign(const char* s, size_t length);        // copies length bytes (s may be inside data)
    void Adopt(char* buf, int length, int capacity);  // takes a malloc'd buffer

    char* m_data = nullptr;
    int m_length = 0;
    int m_capacity = 0;
};

// The program's string table used by Format(unsigned id, ...) and FormatMessage(unsigned id, ...)
// (Core/Text/StringTable.cpp). Returns null when the id is unknown.
const char* LoadStringResource(unsigned id);

// Free functions on plain character buffers.

// Copies fields from..to (1-based, inclusive, delimiters between them kept) into dst, at most
// dstSize - 1 characters (nothing at all written for dstSize < 1). to 0 means from; 99 is the
// last field, negative numbers count from the end. With delim ' ' leading blanks are skipped and
// a run of blanks is one delimiter. Returns the length copied, 0 when the fields do not exist,
// -1 for a bad range.
int strfld(const char* src, char delim, int from, int to, char* dst, int dstSize);
// Number of delimited fields; a trailing empty field is not counted ('a/b/' has 2).
int FieldCount(const char* s, char delim);
int FieldInt(const char* s, char delim, int n);
int TrimBlanks(char* s);
int TrimQuotes(char* s, char c);
// Only a plain fraction (digits after the point) is touched.
int StripZeros(char* s, int always);
// 0 equal (mode 1), a a prefix of b (mode 2) or either a prefix of the other (other modes);
// 1 at a differing character, 2 when one ends too early for the mode, 3 for a null text.
int CompareNoCase(const char* a, const char* b, int mode);
int FindNoCase(const char* text, const char* sub);
int FindCharInSet(char c, const char* set);
unsigned long HexValue(const char* s);
void ToForwardSlashes(char* s);
