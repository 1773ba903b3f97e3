#pragma once
// CTxt: the system's owned, growable, NUL-terminated byte string, and the free text
// functions on plain character buffers (strfld, FieldCount, CompareNoCase ...).

#include <cstdarg>
#include <cstdio>

#include "Core/Text/Compat.h"

class CTxtArray;

class CTxt {
public:
    CTxt();
    CTxt(const char* s);
    CTxt(const CTxt& other);
    ~CTxt();

    // Storage and access.
    void Empty();
    void Reset();
    void ReleaseBuffer();
    void SetTxt(const char* s);
    CTxt& operator=(const char* s);
    CTxt& operator=(const CTxt& other);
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

    // Conversions; each replaces the text and returns the new length.
    int ConvTxt2XML();
    int ConvXML2Txt();
    int ConvHTM2TXT();
    int ConvCRLF(int decode);
    int ConvHex(int encode);

    // Numbers and hexadecimal.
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
    int GetNextFile(const char* pattern);

    // Files.
    int LoadFromFile(const char* path);
    int SaveToFile(const char* path, int append = 0);
    int BinarySave(FILE* f);
    int BinaryRead(FILE* f);
    int PrintFile(const char* path, int recordLength, int withOffsets);

    // Formatting and messages.
    int Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    int Format(unsigned id, ...);
    int FormatV(const char* fmt, va_list args);
    int FormatMessage(const char* fmt, ...);
    int FormatMessage(unsigned id, ...);
    int GetSysErrMsg();
    static void Shutdown() {}

private:
    int Reserve(int length);  // ensures capacity >= length + 2, keeping the text

    char* m_data = nullptr;
    int m_length = 0;
    int m_capacity = 0;
};

// The program's string table used by Format(unsigned id, ...) and FormatMessage(unsigned id, ...).
// Returns null when the id is unknown.
const char* LoadStringResource(unsigned id);

// Free functions on plain character buffers.
int strfld(const char* src, char delim, int from, int to, char* dst, int dstSize);
int FieldCount(const char* s, char delim);
int FieldInt(const char* s, char delim, int n);
int TrimBlanks(char* s);
int TrimQuotes(char* s, char c);
int StripZeros(char* s, int always);
int CompareNoCase(const char* a, const char* b, int mode);
int FindNoCase(const char* text, const char* sub);
int FindCharInSet(char c, const char* set);
unsigned long HexValue(const char* s);
void ToForwardSlashes(char* s);
