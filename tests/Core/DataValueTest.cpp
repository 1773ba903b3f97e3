/*
 * Tests CDataValue, a value that holds one kind at a time: text, int, int64, float, double,
 * pointer, date-time or an int or float range. Each case starts from a fresh value, calls one
 * setter, and reads the value back through the kind flags, text rendering, numeric getters,
 * equality, Compare, SetVal copying and TakeFrom. Rendering always goes through the Txt helper,
 * which also checks that both GetValTxt overloads give the same text. The tests share no state.
 */
#include "Core/Text/DataValue.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>

#include "Core/Text/Txt.h"

namespace {

// Renders v with both GetValTxt overloads. The CTxt overload's return must equal the text length,
// and the CString overload must give the same text. Any mismatch fails the calling test, and the
// text comes back as a std::string so cases can compare it with literals.
std::string Txt(const CDataValue& v) {
    CTxt t;
    const int n = v.GetValTxt(t);
    EXPECT_EQ(n, t.GetLength());
    CString s;
    v.GetValTxt(s);
    EXPECT_EQ(std::string(s), std::string(t)) << "both text forms agree";
    return std::string(t);
}

// Builds a date-time from a packed date and time as the tests use them. For example, 20050312 and
// 143005 are 12 March 2005 at 14:30:05, which renders as "3/12/2005 14:30:05".
CHLXDateTime Date(unsigned date, unsigned time) {
    CHLXDateTime dt;
    dt.SetDT(date, time);
    return dt;
}

// Eight characters is the last length stored inline, and nine moves to the heap. The
// 70000-character case checks that GetTxtLen still reports the full length.
TEST(DataValue, TextsInlineUpToEightCharactersThenOnTheHeap) {
    const std::string big(70000, 'x');  // beyond the 16-bit length field
    struct Case {
        std::string text;
        bool heap;
    } cases[] = {
        {"", false},
        {"abcdefg", false},
        {"abcdefgh", false},
        {"abcdefghi", true},
        {std::string(300, 'q'), true},
        {big, true},
    };
    for (const Case& c : cases) {
        CDataValue v;
        v.SetText(c.text.c_str());
        EXPECT_TRUE(v.IsFilled());
        EXPECT_TRUE(v.IsText());
        EXPECT_EQ(v.IsTextRam() != 0, c.heap) << c.text.size();
        EXPECT_EQ(v.GetTxtLen(), static_cast<int>(c.text.size()));
        // Compares exact bytes over GetTxtLen, so a wrong length or wrong stored bytes fail here
        // and not only in the rendered form.
        EXPECT_EQ(std::string(v.GetValTxtPtr(), static_cast<size_t>(v.GetTxtLen())), c.text);
        EXPECT_EQ(Txt(v), c.text);
    }
}

// The second SetText argument asks for trimming. On the long text it strips the surrounding
// whitespace, quote and caret characters. The six-character " 'ab' " is inline, so it keeps
// everything even with trimming requested.
TEST(DataValue, TrimAppliesToLongTextsOnly) {
    CDataValue v;
    v.SetText(" \t'^^quoted text^'\" ", 1);
    EXPECT_EQ(Txt(v), "quoted text");
    v.SetText(" \t'^^quoted text^'\" ", 0);
    EXPECT_EQ(Txt(v), " \t'^^quoted text^'\" ");
    v.SetText(" 'ab' ", 1);  // inline: kept as given
    EXPECT_EQ(Txt(v), " 'ab' ");
}

TEST(DataValue, SettingAnotherKindReplacesTheText) {
    // Each step would leak or free a stale pointer if the long text survived the change.
    const std::function<void(CDataValue&)> setters[] = {
        [](CDataValue& v) { v.SetIntVal(-4); },
        [](CDataValue& v) { v.SetInt64Val(5); },
        [](CDataValue& v) { v.SetFloatVal(2.5f); },
        [](CDataValue& v) { v.SetDoubleVal(0.25); },
        [](CDataValue& v) { v.SetPtr(&v); },
        [](CDataValue& v) {
            CHLXDateTime dt = Date(20050312, 143005);
            v.SetDT(&dt);
        },
        [](CDataValue& v) { v.SetRange(1, 2); },
        [](CDataValue& v) { v.SetRange(1.f, 2.f); },
        [](CDataValue& v) { v.SetText("short"); },
        [](CDataValue& v) { v.SetText("another long text"); },
        [](CDataValue& v) { v.SetEmpty(); },
        [](CDataValue& v) { v.SetFloatEmpty(); },
    };
    // Every setter starts from a heap text, so each replacement must drop the text's kind bit as
    // well as set its own.
    for (const auto& set : setters) {
        CDataValue v;
        v.SetText("a long text on the heap");
        set(v);
        const uint16_t kind = v.GetFlags() & DV_KIND;
        // kind & (kind - 1) clears the lowest set bit, so it is zero only when no kind bit or
        // exactly one kind bit is set. For example, 0x0C becomes 0x08 and fails.
        EXPECT_EQ(kind & (kind - 1), 0) << "one kind at a time: " << std::hex << v.GetFlags();
    }
    // Once a float replaces a heap text, the value must stop reporting text and return a null text
    // pointer, while the float reads back exactly.
    CDataValue v;
    v.SetText("a long text on the heap");
    v.SetFloatVal(2.5f);
    EXPECT_FALSE(v.IsText());
    EXPECT_EQ(v.GetValTxtPtr(), nullptr);
    EXPECT_EQ(v.GetFloatVal(), 2.5f);
}

// Unset and SetEmpty render as empty text. A float-empty value, a float holding DV_EMPTY_FLOAT and
// a double of 1e9 all render as "Empty". Floats round to four decimals (-0.12345 gives "-0.1235")
// and drop trailing zeros (3 gives "3"), while a double keeps 1234.0625 whole. Ranges render as
// "~min~max".
TEST(DataValue, ValueAsText) {
    int anchor = 0;
    char ptrTxt[32];
    // %p output differs between platforms, so the expected pointer text is built at run time with
    // the same format.
    std::snprintf(ptrTxt, sizeof ptrTxt, "%p", static_cast<void*>(&anchor));
    const CHLXDateTime dt = Date(20050312, 143005);
    struct Case {
        std::function<void(CDataValue&)> set;
        std::string expected;
    } cases[] = {
        {[](CDataValue&) {}, ""},
        {[](CDataValue& v) { v.SetEmpty(); }, ""},
        {[](CDataValue& v) { v.SetFloatEmpty(); }, "Empty"},
        {[](CDataValue& v) { v.SetFloatVal(DV_EMPTY_FLOAT); }, "Empty"},
        {[](CDataValue& v) { v.SetDoubleVal(1e9); }, "Empty"},
        {[](CDataValue& v) { v.SetFloatVal(2.5f); }, "2.5"},
        {[](CDataValue& v) { v.SetFloatVal(3.f); }, "3"},
        {[](CDataValue& v) { v.SetFloatVal(-0.12345f); }, "-0.1235"},
        {[](CDataValue& v) { v.SetDoubleVal(1234.0625); }, "1234.0625"},
        {[](CDataValue& v) { v.SetRange(1.5f, 2.f); }, "~1.5~2"},
        {[](CDataValue& v) { v.SetRange(-3, 7); }, "~-3~7"},
        {[](CDataValue& v) { v.SetIntVal(42); }, "42"},
        {[](CDataValue& v) { v.SetIntVal(-5); }, "-5"},
        {[](CDataValue& v) { v.SetInt64Val(12345678901LL); }, "12345678901"},
        {[&](CDataValue& v) { v.SetDT(&dt); }, "3/12/2005 14:30:05"},
        {[&](CDataValue& v) { v.SetPtr(&anchor); }, ptrTxt},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        CDataValue v;
        cases[i].set(v);
        EXPECT_EQ(Txt(v), cases[i].expected) << "case " << i;
    }
}

// intResult is GetIntVal's return flag and intVal the number it writes. Floats truncate toward
// zero (3.75 gives 3, -3.75 gives -3). Out-of-range floats, doubles and int64 values saturate to
// INT_MAX or INT_MIN. A date gives its time part, 143005. Text and range give 1000000000, and
// GetDoubleVal reports 1e9 for them and for unset values.
TEST(DataValue, NumbersAcrossKinds) {
    const CHLXDateTime dt = Date(20050312, 143005);
    struct Case {
        std::function<void(CDataValue&)> set;
        int intResult;  // GetIntVal's result
        int intVal;
        double number;  // GetDoubleVal
    } cases[] = {
        {[](CDataValue&) {}, 0, 0, 1e9},
        {[](CDataValue& v) { v.SetIntVal(-7); }, 1, -7, -7},
        {[](CDataValue& v) { v.SetFloatVal(3.75f); }, 1, 3, 3.75},
        {[](CDataValue& v) { v.SetFloatVal(-3.75f); }, 1, -3, -3.75},
        {[](CDataValue& v) { v.SetFloatVal(1e20f); }, 1, INT_MAX, double(1e20f)},
        {[](CDataValue& v) { v.SetDoubleVal(-1e30); }, 1, INT_MIN, -1e30},
        {[](CDataValue& v) { v.SetInt64Val(5000000000LL); }, 1, INT_MAX, 5e9},
        {[&](CDataValue& v) { v.SetDT(&dt); }, 1, 143005, 143005},
        {[](CDataValue& v) { v.SetText("12"); }, 1, 1000000000, 1e9},
        {[](CDataValue& v) { v.SetRange(1, 2); }, 1, 1000000000, 1e9},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        CDataValue v;
        cases[i].set(v);
        // n starts at 99, so the unset case proves GetIntVal still stores 0 while returning 0.
        int n = 99;
        EXPECT_EQ(v.GetIntVal(&n), cases[i].intResult) << "case " << i;
        EXPECT_EQ(n, cases[i].intVal) << "case " << i;
        EXPECT_DOUBLE_EQ(v.GetDoubleVal(), cases[i].number) << "case " << i;
        // GetFloatVal must be exactly the float cast of the double result, including the 1e9
        // fallback.
        EXPECT_EQ(v.GetFloatVal(), static_cast<float>(cases[i].number)) << "case " << i;
    }

    // GetInt64Val keeps values beyond 32 bits and also widens a plain int, so -3 stays -3.
    CDataValue big;
    big.SetInt64Val(-9000000000123LL);
    long long w = 0;
    EXPECT_EQ(big.GetInt64Val(&w), 1);
    EXPECT_EQ(w, -9000000000123LL);
    big.SetIntVal(-3);
    EXPECT_EQ(big.GetInt64Val(&w), 1);
    EXPECT_EQ(w, -3);
}

// Int range bounds are inclusive at both ends: -2 and 5 are in, -3 and 6 are out. A range answers
// only for its own bound type. The float getters give DV_EMPTY_FLOAT on an int range, and the int
// getters give DV_NO_INT_BOUND on a float range.
TEST(DataValue, RangesAndTheirBounds) {
    CDataValue r;
    r.SetRange(-2, 5);
    EXPECT_TRUE(r.IsRange());
    EXPECT_EQ(r.GetIntValMin(), -2);
    EXPECT_EQ(r.GetIntValMax(), 5);
    EXPECT_EQ(r.GetFloatValMin(), DV_EMPTY_FLOAT);
    for (int n : {-2, 0, 5}) EXPECT_TRUE(r.IsInRange(n)) << n;
    for (int n : {-3, 6}) EXPECT_FALSE(r.IsInRange(n)) << n;

    r.SetRange(0.5f, 1.5f);
    EXPECT_EQ(r.GetFloatValMin(), 0.5f);
    EXPECT_EQ(r.GetFloatValMax(), 1.5f);
    EXPECT_EQ(r.GetIntValMin(), DV_NO_INT_BOUND);
    EXPECT_TRUE(r.IsInRange(1.5f));
    // An int tested against a float range is checked against the float bounds, so 1 lies within
    // 0.5..1.5.
    EXPECT_TRUE(r.IsInRange(1));
    EXPECT_FALSE(r.IsInRange(1.6f));

    CDataValue f;
    f.SetFloatVal(1.f);
    EXPECT_FALSE(f.IsRange());
    // A plain float is not a range, so IsInRange fails even for its own value.
    EXPECT_FALSE(f.IsInRange(1.f));
    EXPECT_EQ(f.GetIntValMax(), DV_NO_INT_BOUND);
}

// Texts compare case-insensitively and must match in full, so a prefix or a longer string is not
// equal. Text never equals a number, and the int 3 never equals "3".
TEST(DataValue, Equality) {
    CDataValue t;
    t.SetText("Mixed Case Long Text");
    EXPECT_TRUE(t.IsEqual("mixed case long TEXT"));
    EXPECT_FALSE(t.IsEqual("mixed case long"));
    t.SetText("abc");
    EXPECT_TRUE(t.IsEqual("ABC"));
    EXPECT_FALSE(t.IsEqual("abcd"));
    EXPECT_FALSE(t.IsEqual(0.f));

    CDataValue n;
    n.SetIntVal(3);
    // An int equals the same number given as unsigned long, float or double.
    EXPECT_TRUE(n.IsEqual(3ul));
    EXPECT_TRUE(n.IsEqual(3.f));
    EXPECT_TRUE(n.IsEqual(3.0));
    EXPECT_FALSE(n.IsEqual("3"));
    n.SetFloatVal(0.1f);
    EXPECT_TRUE(n.IsEqual(0.1f));
    EXPECT_FALSE(n.IsEqual(0.1));  // the float widened is not the double 0.1

    CDataValue d;
    const CHLXDateTime at = Date(20050312, 143005);
    const CHLXDateTime sameDay = Date(20050312, 90000);
    d.SetDT(&at);
    // The second argument sets how far the date-times are compared. With 3, the same day at
    // 09:00:00 matches. With 6, only the identical time matches.
    EXPECT_TRUE(d.IsEqual(&sameDay, 3));
    EXPECT_FALSE(d.IsEqual(&sameDay, 6));
    EXPECT_TRUE(d.IsEqual(&at, 6));

    CDataValue empty;
    // An unset value equals nothing, not even 0 or the empty string.
    EXPECT_FALSE(empty.IsEqual(0ul));
    EXPECT_FALSE(empty.IsEqual(""));
}

// Compare returns -1, 0 or 1. Numbers compare by value across float, int and double. Texts compare
// ignoring case, so "apple" sorts before "Banana" even though 'B' has a smaller code than 'a', and
// a prefix sorts first ("ab" before "abc"). Int64 values one apart above 2^40 still order
// correctly. An unset value against an int gives 0.
TEST(DataValue, CompareByKind) {
    const CHLXDateTime early = Date(20050312, 90000);
    const CHLXDateTime late = Date(20050313, 80000);
    struct Case {
        std::function<void(CDataValue&)> a, b;
        int expected;
    } cases[] = {
        {[](CDataValue& v) { v.SetFloatVal(1.5f); }, [](CDataValue& v) { v.SetIntVal(2); }, -1},
        {[](CDataValue& v) { v.SetDoubleVal(2.0); }, [](CDataValue& v) { v.SetFloatVal(2.f); }, 0},
        {[](CDataValue& v) { v.SetText("apple"); }, [](CDataValue& v) { v.SetText("Banana"); }, -1},
        {[](CDataValue& v) { v.SetText("ABC"); }, [](CDataValue& v) { v.SetText("abc"); }, 0},
        {[](CDataValue& v) { v.SetText("abc"); }, [](CDataValue& v) { v.SetText("ab"); }, 1},
        {[](CDataValue& v) { v.SetText("a much longer text"); },
         [](CDataValue& v) { v.SetText("A MUCH LONGER TEXT"); }, 0},
        {[&](CDataValue& v) { v.SetDT(&late); }, [&](CDataValue& v) { v.SetDT(&early); }, 1},
        {[](CDataValue& v) { v.SetInt64Val(1LL << 40); },
         [](CDataValue& v) { v.SetInt64Val((1LL << 40) + 1); }, -1},
        {[](CDataValue& v) { v.SetIntVal(-4); }, [](CDataValue& v) { v.SetIntVal(-9); }, 1},
        {[](CDataValue&) {}, [](CDataValue& v) { v.SetIntVal(1); }, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        CDataValue a, b;
        cases[i].a(a);
        cases[i].b(b);
        EXPECT_EQ(a.Compare(&b), cases[i].expected) << "case " << i;
    }
}

TEST(DataValue, CopiesAreIndependent) {
    CDataValue src, dst;
    src.SetText("a long text to be copied");
    // SetVal deep-copies a heap text into a new buffer. Later changes to the source must leave the
    // copy intact.
    dst.SetVal(&src);
    EXPECT_TRUE(dst.IsTextRam());
    EXPECT_NE(dst.GetValTxtPtr(), src.GetValTxtPtr());
    src.SetIntVal(1);
    EXPECT_EQ(Txt(dst), "a long text to be copied");

    src.SetText("inline");
    dst.SetVal(&src);
    EXPECT_EQ(Txt(dst), "inline");

    const CHLXDateTime dt = Date(20050312, 143005);
    src.SetDT(&dt);
    dst.SetVal(&src);
    ASSERT_NE(dst.GetDT(), nullptr);
    EXPECT_EQ(dst.GetDT()->Compare(&dt), 0);

    src.SetInt64Val(1LL << 50);
    dst.SetVal(&src);
    long long w = 0;
    dst.GetInt64Val(&w);
    EXPECT_EQ(w, 1LL << 50);

    src.SetRange(0.25f, 0.75f);
    dst.SetVal(&src);
    EXPECT_EQ(Txt(dst), "~0.25~0.75");

    // A float-empty copy counts as not filled yet still renders "Empty".
    src.SetFloatEmpty();
    dst.SetVal(&src);
    EXPECT_FALSE(dst.IsFilled());
    EXPECT_EQ(Txt(dst), "Empty");
}

// TakeFrom moves the heap pointer itself, so moved holds the very same address, and it marks the
// source as bulk. Because old is bulk, its destructor at the end of the block must not free the
// text that moved still reads.
TEST(DataValue, TakeFromLeavesTheOldValueAsBulk) {
    CDataValue moved;
    {
        CDataValue old;
        old.SetText("text that changes hands");
        const char* p = old.GetValTxtPtr();
        moved.TakeFrom(&old);
        EXPECT_TRUE(old.IsBulk());
        EXPECT_FALSE(moved.IsBulk());
        EXPECT_EQ(moved.GetValTxtPtr(), p);
    }  // old is destroyed without freeing the text
    EXPECT_EQ(Txt(moved), "text that changes hands");
}

}  // namespace
