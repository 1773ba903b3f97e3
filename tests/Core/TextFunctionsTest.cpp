// Free text functions on plain character buffers.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Core/Text/Txt.h"

namespace {
// Fills the destination with 'Z' first, so a missing terminator makes strlen disagree with the
// returned length. A negative result must leave an empty string.
std::string Field(const char* src, char delim, int from, int to, int* result = nullptr) {
    char dst[64];
    std::memset(dst, 'Z', sizeof dst);
    int r = strfld(src, delim, from, to, dst, sizeof dst);
    if (result) *result = r;
    EXPECT_EQ(r >= 0 ? r : 0, static_cast<int>(std::strlen(dst))) << src;
    return dst;
}
}  // namespace

// Fields are counted from 1, and to = 0 takes only the field at from. Negative numbers count from
// the end: for "a,b,c,d", -3..-2 selects fields 2..3, "b,c". The result is the copied length, or
// -1 for a reversed range. With a blank delimiter, runs of blanks act as one delimiter and leading
// blanks are skipped.
TEST(Strfld, FieldsTable) {
    struct Case {
        const char* src;
        char delim;
        int from, to;
        int result;
        const char* want;
    } cases[] = {
        {"a,b,c,d", ',', 2, 3, 3, "b,c"},
        {"a,b,c,d", ',', 99, 0, 1, "d"},
        {"a,b,c,d", ',', 2, 0, 1, "b"},
        {"a,b,c,d", ',', 3, 99, 3, "c,d"},  // to cut to the last field
        {"a,b,c,d", ',', -1, 0, 1, "d"},    // counted from the end
        {"a,b,c,d", ',', -3, -2, 3, "b,c"},
        {"a,b,c,d", ',', -99, -99, 1, "a"},  // -99: the first
        {"a,b,c,d", ',', -9, 0, 0, ""},
        {"a,b,c,d", ',', -2, -9, -1, ""},  // bad range
        {"a,b", ',', 3, 3, 0, ""},
        {"a,b", ',', 2, 1, -1, ""},
        {"a,b", ',', 0, 0, 0, ""},
        {"a,,c", ',', 2, 0, 0, ""},  // an empty middle field
        {"a,,c", ',', 3, 0, 1, "c"},
        {",x", ',', 1, 2, 2, ",x"},
        {"a,b,", ',', 2, 0, 1, "b"},  // no trailing empty field
        {"a,b,", ',', 3, 0, 0, ""},
        {"a, b ", ',', 2, 0, 3, " b "},
        {" a  b c", ' ', 2, 2, 1, "b"},
        {" a  b c", ' ', 1, 2, 4, "a  b"},
        {" a  b c  ", ' ', 99, 0, 1, "c"},
        {"12:30", ':', 2, 0, 2, "30"},
        {"whole", 0, 1, 0, 5, "whole"},
        {"", ',', 1, 0, 0, ""},
        {"   ", ' ', 1, 0, 0, ""},
    };
    for (const auto& c : cases) {
        int r = 0;
        std::string got = Field(c.src, c.delim, c.from, c.to, &r);
        EXPECT_EQ(r, c.result) << "'" << c.src << "' " << c.from << ".." << c.to;
        EXPECT_EQ(got, c.want) << "'" << c.src << "' " << c.from << ".." << c.to;
    }
}

TEST(Strfld, HonoursDestinationSize) {
    char dst[8];
    std::memset(dst, 'Z', sizeof dst);
    // A size of 4 leaves room for three characters and the terminator. "abcdef" is cut to "abc"
    // and dst[4] keeps its 'Z'.
    EXPECT_EQ(strfld("abcdef,ghi", ',', 1, 2, dst, 4), 3);
    EXPECT_STREQ(dst, "abc");
    EXPECT_EQ(dst[4], 'Z');
    // A delimiter left last by the cut is dropped.
    EXPECT_EQ(strfld("ab,cd", ',', 1, 2, dst, 4), 2);
    EXPECT_STREQ(dst, "ab");

    std::memset(dst, 'Z', sizeof dst);
    // Zero and negative sizes write nothing at all, not even a terminator.
    EXPECT_EQ(strfld("a,b", ',', 1, 0, dst, 0), 0);
    EXPECT_EQ(strfld("a,b", ',', 1, 0, dst, -3), 0);
    EXPECT_EQ(dst[0], 'Z');  // nothing written
    // A size of 1 leaves room only for the terminator.
    EXPECT_EQ(strfld("a,b", ',', 1, 0, dst, 1), 0);
    EXPECT_EQ(dst[0], 0);
    EXPECT_EQ(strfld("a,b", ',', 1, 0, nullptr, 10), 0);
    EXPECT_EQ(strfld(nullptr, ',', 1, 0, dst, 8), 0);
}

// A trailing delimiter adds no field, but a leading one does: "," counts 1 and ",a" counts 2. A
// string of blanks and a null pointer both count 0.
TEST(FieldCountAndInt, Table) {
    struct Case {
        const char* s;
        char delim;
        int count;
    } cases[] = {
        {"a/b/c", '/', 3},    {"a/b/", '/', 2}, {"12:30", ':', 2}, {"", ',', 0},   {"   ", ',', 0},
        {"  a", ',', 1},      {"a, ", ',', 1},  {",", ',', 1},     {",a", ',', 2}, {"a,,b", ',', 3},
        {" a  b c ", ' ', 3}, {"a", 0, 1},      {nullptr, ',', 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FieldCount(c.s, c.delim), c.count) << (c.s ? c.s : "null");

    EXPECT_EQ(FieldInt("1,-22,x,", ',', 2), -22);
    // A non-numeric or empty field reads as 0, and so does a field past the end.
    EXPECT_EQ(FieldInt("1,-22,x,", ',', 3), 0);
    EXPECT_EQ(FieldInt("1,,3", ',', 2), 0);
    EXPECT_EQ(FieldInt("1,2", ',', 5), 0);
    // A value too large for int saturates at INT_MAX instead of wrapping.
    EXPECT_EQ(FieldInt("99999999999999999999", ',', 1), 2147483647);
}

TEST(TrimAndStrip, InPlaceTable) {
    char b[32];
    struct Case {
        const char* in;
        int (*fn)(char*);
        const char* want;
    } cases[] = {
        {" \tab c\t ", TrimBlanks, "ab c"},
        {"   ", TrimBlanks, ""},
        {" \"'x'\" ", [](char* s) { return TrimQuotes(s, 0); }, "x"},
        {"#'x y'#", [](char* s) { return TrimQuotes(s, '#'); }, "x y"},
        {"2.500", [](char* s) { return StripZeros(s, 1); }, "2.5"},
        {"2.000", [](char* s) { return StripZeros(s, 1); }, "2"},
        {"100.0", [](char* s) { return StripZeros(s, 1); }, "100"},
        {"100", [](char* s) { return StripZeros(s, 1); }, "100"},
        {"2.000", [](char* s) { return StripZeros(s, 0); }, "2"},
        {"2.500", [](char* s) { return StripZeros(s, 0); }, "2.500"},
        {"1.0E+10", [](char* s) { return StripZeros(s, 1); }, "1.0E+10"},
    };
    for (const auto& c : cases) {
        // Each input is copied into a writable buffer, because every function edits in place and
        // returns the new length.
        snprintf(b, sizeof b, "%s", c.in);
        EXPECT_EQ(c.fn(b), static_cast<int>(strlen(c.want))) << c.in;
        EXPECT_STREQ(b, c.want) << c.in;
    }
    EXPECT_EQ(TrimBlanks(nullptr), 0);
}

// The table pins down the result codes. A null argument gives 3. In mode 1, "abd" vs "abc" gives 1
// and "abc" vs "ABCD" gives 2. Mode 0 gives 0 when one string is a case-blind prefix of the other.
// Mode 2 gives 0 only when the first is a prefix of the second, such as "" vs "x".
TEST(CompareNoCase, ModesTable) {
    struct Case {
        const char* a;
        const char* b;
        int mode, want;
    } cases[] = {
        {"abc", "ABCD", 2, 0}, {"abc", "ABCD", 1, 2}, {"abc", "ABCD", 0, 0}, {"ABCD", "abc", 2, 2},
        {"ABCD", "abc", 0, 0}, {"abd", "abc", 0, 1},  {"abd", "abc", 1, 1},  {"AbC", "aBc", 1, 0},
        {"", "", 1, 0},        {"", "", 2, 0},        {"", "x", 2, 0},       {"x", "", 2, 2},
        {nullptr, "x", 0, 3},  {"x", nullptr, 1, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareNoCase(c.a, c.b, c.mode), c.want)
            << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null") << " mode " << c.mode;
}

TEST(SearchFunctions, FindAndHex) {
    // The search returns the match offset. An empty needle matches at 0 and a null haystack gives
    // -1. The character-set lookup is case-sensitive and never matches NUL.
    EXPECT_EQ(FindNoCase("Hello World", "WORLD"), 6);
    EXPECT_EQ(FindNoCase("Hello", "lo!"), -1);
    EXPECT_EQ(FindNoCase("abc", ""), 0);
    EXPECT_EQ(FindNoCase(nullptr, "a"), -1);
    EXPECT_EQ(FindCharInSet('c', "abc"), 2);
    EXPECT_EQ(FindCharInSet('C', "abc"), -1);
    EXPECT_EQ(FindCharInSet(0, "abc"), -1);

    struct Case {
        const char* s;
        unsigned long want;
    } cases[] = {
        {"1F", 0x1F},   {"ff", 0xFF}, {"1 2", 0x102}, {"12  ", 0x12}, {" 7", 7},
        {"A0zz", 0xA0}, {"", 0},      {"xyz", 0},     {nullptr, 0},
    };
    // Hex parsing skips blanks, even inside the digits ("1 2" is 0x102). It stops at the first
    // other character ("A0zz" is 0xA0) and yields 0 for empty, non-hex or null input.
    for (const auto& c : cases) EXPECT_EQ(HexValue(c.s), c.want) << (c.s ? c.s : "null");
}

// Random bytes and lengths through the buffer functions; the sanitizers catch any overrun.
TEST(TextFuzz, RandomInputStaysInsideBuffers) {
    // A fixed seed makes every round repeat exactly, so a failure can be reproduced.
    std::mt19937 rng(12345);
    const char alphabet[] = ", %+&;\\nbsp:NBSP0123456789abcdefABCDEF\r\n\t\x01\xff";
    for (int round = 0; round < 3000; ++round) {
        size_t len = rng() % 40;
        std::string s;
        for (size_t i = 0; i < len; ++i)
            s += (rng() % 4 == 0) ? static_cast<char>(1 + rng() % 255)
                                  : alphabet[rng() % (sizeof alphabet - 1)];
        // The index picks one of the three visible characters or the literal's embedded NUL, so
        // the whole-string delimiter 0 is exercised too.
        char delim = " ,:\0"[rng() % 4];
        int from = static_cast<int>(rng() % 205) - 102;
        int to = static_cast<int>(rng() % 205) - 102;
        // Sizes run from -2 to 9, which covers the zero and negative sizes that must write
        // nothing. The vector always has at least one byte, so dst[0] can be inspected.
        int size = static_cast<int>(rng() % 12) - 2;
        std::vector<char> dst(size > 0 ? static_cast<size_t>(size) : 1, 'Z');
        int r = strfld(s.c_str(), delim, from, to, dst.data(), size);
        ASSERT_GE(r, -1);
        if (size > 0) {
            ASSERT_EQ(static_cast<size_t>(r > 0 ? r : 0), std::strlen(dst.data()));
        } else {
            ASSERT_EQ(dst[0], 'Z');
        }
        int n = FieldCount(s.c_str(), delim);
        ASSERT_GE(n, 0);
        // A string of len bytes can hold at most len delimiters, hence at most len + 1 fields.
        ASSERT_LE(n, static_cast<int>(len) + 1);
        HexValue(s.c_str());

        CTxt t(s.c_str());
        t.ConvHTM2TXT();
        ASSERT_EQ(t.GetLength(), static_cast<int>(std::strlen(t)));
        t = s.c_str();
        // When encoding produces output, decoding it must restore the original length and bytes
        // exactly.
        if (t.ConvHex(1) > 0) {
            ASSERT_EQ(t.ConvHex(0), static_cast<int>(std::strlen(s.c_str())));
            ASSERT_EQ(0, std::memcmp(t.GetData(), s.c_str(), std::strlen(s.c_str())));
        }
        t = s.c_str();
        t.ConvHex(0);
        t = s.c_str();
        t.ConvCRLF(1);
        t.ConvTxt2XML();
        ASSERT_EQ(t.GetLength(), static_cast<int>(std::strlen(t)));
    }
}
