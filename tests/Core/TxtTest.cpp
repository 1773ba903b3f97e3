// CTxt storage, editing and search.

#include <gtest/gtest.h>

#include <string>

#include "Core/Text/Txt.h"

TEST(TxtStorage, NewTextHasNoBufferUntilReadAsCString) {
    CTxt t;
    EXPECT_EQ(t.GetData(), nullptr);
    EXPECT_EQ(t.GetLength(), 0);
    // Reading a text without a buffer through the non-const conversion allocates a buffer of
    // capacity 2, so GetData stops being null. The const conversion returns "" and leaves the
    // buffer null.
    const char* s = t;
    EXPECT_STREQ(s, "");
    EXPECT_NE(t.GetData(), nullptr);
    EXPECT_EQ(t.GetCapacity(), 2);

    const CTxt c;
    EXPECT_STREQ(static_cast<const char*>(c), "");
    EXPECT_EQ(c.GetData(), nullptr);
}

TEST(TxtStorage, GrowthIsExactlyLengthPlusTwo) {
    CTxt t;
    // Each growth allocates exactly the length plus two, so "abc" gets 5 and one more character
    // makes 6.
    EXPECT_EQ(t.AddTxt("abc"), 3);
    EXPECT_EQ(t.GetCapacity(), 5);
    EXPECT_EQ(t.Add('d'), 4);
    EXPECT_EQ(t.GetCapacity(), 6);
    EXPECT_STREQ(t, "abcd");

    // Shorter texts reuse the buffer; it never shrinks.
    t.SetTxt("xy");
    // "xy" fits in the 6-byte buffer, so the buffer is reused. "0123456" needs 9, and
    // SetTxt(nullptr) frees the buffer, leaving capacity 0.
    EXPECT_EQ(t.GetCapacity(), 6);
    EXPECT_EQ(t.GetLength(), 2);
    t.SetTxt("0123456");
    EXPECT_EQ(t.GetCapacity(), 9);
    t.SetTxt(nullptr);
    EXPECT_EQ(t.GetData(), nullptr);
    EXPECT_EQ(t.GetCapacity(), 0);
}

TEST(TxtStorage, SelfReferencesSurviveReallocation) {
    CTxt t("abc");
    t.AddTxt(t);  // the source is the buffer being replaced
    EXPECT_STREQ(t, "abcabc");
    // This inserts "bc", read from offset 4 of the same buffer, at position 3, giving "abcbcabc".
    // The source is read before the buffer changes.
    t.InsertAt(3, t.GetData() + 4);
    EXPECT_STREQ(t, "abcbcabc");
    t.SetTxt(t.GetData() + 5);
    EXPECT_STREQ(t, "abc");
    // Format arguments that point into the text's own buffer still see the old content.
    t.Format("<%s|%s>", t.GetData(), t.GetData());
    EXPECT_STREQ(t, "<abc|abc>");
    // Assigning a text to itself keeps its content.
    t = t;
    EXPECT_STREQ(t, "<abc|abc>");
    CTxt u("ab");
    // SetTxtFixLen from the text's own 2-character buffer with length 6 stops at the NUL, yet
    // grows the capacity to 8, which is 6 plus two.
    u.SetTxtFixLen(u.GetData(), 6);
    EXPECT_STREQ(u, "ab");
    EXPECT_EQ(u.GetCapacity(), 8);
}

TEST(TxtStorage, CopyAndAssign) {
    CTxt a("hello");
    CTxt b(a);
    // A copy has its own buffer, so changing b leaves a alone; assignment also leaves the two with
    // distinct buffers.
    b.SetAt(0, 'j');
    EXPECT_STREQ(a, "hello");
    EXPECT_STREQ(b, "jello");
    a = b;
    EXPECT_STREQ(a, "jello");
    EXPECT_NE(a.GetData(), b.GetData());

    // Assigning a text without buffer empties the target rather than keeping stale content.
    CTxt none;
    a = none;
    EXPECT_EQ(a.GetData(), nullptr);
    EXPECT_EQ(a.GetLength(), 0);

    // Moving hands the buffer over and leaves the source without one.
    CTxt moved(std::move(b));
    EXPECT_STREQ(moved, "jello");
    EXPECT_EQ(b.GetData(), nullptr);
    a = std::move(moved);
    EXPECT_STREQ(a, "jello");
    a += " world";
    EXPECT_STREQ(a, "jello world");
}

TEST(TxtStorage, SettersTable) {
    CTxt t;
    // SetTxtFixLen takes at most the given count, stops at a NUL and drops trailing spaces, so "ab
    // " with 8 gives length 2.
    t.SetTxtFixLen("abcdef", 3);
    EXPECT_STREQ(t, "abc");
    t.SetTxtFixLen("ab  ", 8);
    EXPECT_STREQ(t, "ab");
    EXPECT_EQ(t.GetLength(), 2);
    t.SetTxtFixLen(nullptr, 4);
    EXPECT_STREQ(t, "");
    // FillChar writes the character the given number of times, but a count of 0 still writes one.
    EXPECT_EQ(t.FillChar('-', 3), 3);
    EXPECT_STREQ(t, "---");
    EXPECT_EQ(t.FillChar('*', 0), 1);
    EXPECT_STREQ(t, "*");
    t = "abcdef";
    // MakeLength only shortens: a longer length keeps the text, and a negative one empties it.
    t.MakeLength(10);
    EXPECT_STREQ(t, "abcdef");
    t.MakeLength(2);
    EXPECT_STREQ(t, "ab");
    t.MakeLength(-4);
    EXPECT_STREQ(t, "");
    t = "abc";
    // MakeEmpty keeps the buffer and sets the length to 0, unlike SetTxt(nullptr).
    t.MakeEmpty();
    EXPECT_EQ(t.GetLength(), 0);
    EXPECT_NE(t.GetData(), nullptr);
    EXPECT_EQ(t.IsEmpty(), 1);
    EXPECT_EQ(t.IsFilled(), 0);
}

TEST(TxtStorage, InsertAtClampsPosition) {
    struct Case {
        const char* start;
        int pos;
        const char* ins;
        const char* want;
    } cases[] = {
        {"ab", 100, "x", "abx"}, {"ab", -5, "x", "xab"}, {"ab", 1, "XY", "aXYb"},
        {"ab", 1, "", "ab"},     {"", 3, "q", "q"},
    };
    // InsertAt clamps the position to the range 0 to length and returns the new length; an empty
    // insert changes nothing.
    for (const auto& c : cases) {
        CTxt t(c.start);
        EXPECT_EQ(t.InsertAt(c.pos, c.ins), static_cast<int>(strlen(c.want)));
        EXPECT_STREQ(t, c.want) << c.start << " @" << c.pos;
    }
    CTxt t("ab");
    // A null insert changes nothing, while the char overload inserts one byte.
    t.InsertAt(1, nullptr);
    t.InsertAt(1, '-');
    EXPECT_STREQ(t, "a-b");
}

TEST(TxtEditing, RemoveAndTrimTable) {
    CTxt t("abcdef");
    // RemoveFromText removes every match ignoring case, scanning left to right without overlap,
    // and returns the new length; "aaaa" minus "aaa" leaves "a".
    EXPECT_EQ(t.RemoveFromText("CD"), 4);
    EXPECT_STREQ(t, "abef");
    t = "abcdefcd";
    t.RemoveFromText("CD");
    EXPECT_STREQ(t, "abef");
    t = "aaaa";  // no overlapping matches
    t.RemoveFromText("aaa");
    EXPECT_STREQ(t, "a");

    t = "abcd";
    // RemoveRange(start, count) clips a count that runs past the end and returns the new length.
    // It gives -1 for a negative start, -2 for a start at or past the end or for no buffer, and -3
    // for a zero count.
    EXPECT_EQ(t.RemoveRange(1, 100), 1);
    EXPECT_STREQ(t, "a");
    t = "abcd";
    EXPECT_EQ(t.RemoveRange(-1, 1), -1);
    EXPECT_EQ(t.RemoveRange(4, 1), -2);
    EXPECT_EQ(t.RemoveRange(1, 0), -3);
    EXPECT_EQ(t.RemoveRange(1, 2), 2);
    EXPECT_STREQ(t, "ad");
    CTxt none;
    EXPECT_EQ(none.RemoveRange(0, 1), -2);

    t = "xxaxbxx";
    // Trim removes the character only at both ends and returns the new length; a text made only of
    // that character becomes empty.
    EXPECT_EQ(t.Trim('x'), 3);
    EXPECT_STREQ(t, "axb");
    t = "ab  ";
    EXPECT_EQ(t.TrimRight(' '), 2);
    EXPECT_STREQ(t, "ab");
    t = "xxx";
    EXPECT_EQ(t.Trim('x'), 0);
    EXPECT_EQ(none.Trim('x'), 0);

    t = "a-b-c";
    EXPECT_EQ(t.RemoveChar('-'), 3);
    EXPECT_STREQ(t, "abc");
    t = "a1b2c3";
    EXPECT_EQ(t.RemoveCharList("123"), 3);
    EXPECT_STREQ(t, "abc");
    t = "a1b2c3";
    // ExtractChar keeps only the listed characters, the inverse of RemoveCharList; both return the
    // new length.
    EXPECT_EQ(t.ExtractChar("123"), 3);
    EXPECT_STREQ(t, "123");
    t = "$ (1,234.5E+3) kg";
    // TrimNum(0) keeps the characters of the number itself, here digits, '.', 'E' and '+', and
    // drops currency, thousands separators, parentheses and units. TrimNum(1) keeps the
    // parentheses too.
    EXPECT_EQ(t.TrimNum(0), 9);
    EXPECT_STREQ(t, "1234.5E+3");
    t = "$ (1,234.5) kg";
    t.TrimNum(1);
    EXPECT_STREQ(t, "(1234.5)");
}

TEST(TxtEditing, CaseAndMasks) {
    CTxt t("aBc\xe9z");
    t.MakeUpper();
    EXPECT_STREQ(t, "ABC\xe9Z");  // bytes above 127 are left alone
    t.MakeLower();
    EXPECT_STREQ(t, "abc\xe9z");

    t = "a\tb\x7f\xff";
    // MaskNonPrintable replaces the tab, 0x7F and 0xFF with '+' and returns how many it replaced,
    // 3.
    EXPECT_EQ(t.MaskNonPrintable(), 3);
    EXPECT_STREQ(t, "a+b++");

    t = "a.b";
    EXPECT_EQ(t.Replace('.', '_'), 1);
    EXPECT_STREQ(t, "a_b");
    t = "a.b.c";
    EXPECT_EQ(t.Replace('.', 0), 2);  // cutting with NUL keeps the length honest
    // Replace returns the number of replacements, and replacing with 0 cuts the text at the first
    // hit, leaving length 1.
    EXPECT_EQ(t.GetLength(), 1);
    CTxt none;
    EXPECT_EQ(none.Replace('a', 'b'), 0);

    struct Case {
        const char* text;
        int replace;
        const char* allowed;
        int result;
        const char* after;
    } cases[] = {
        {"ab_1", 0, nullptr, 0, "ab_1"},   {"a-b c", 0, nullptr, '-', "a-b c"},
        {"a-b c", 1, nullptr, 1, "a_b_c"}, {"a-b c", 1, "- ", -1, "a-b c"},
        {"ok", 1, nullptr, -1, "ok"},      {"", 0, nullptr, -1, ""},
        {"\xff", 0, nullptr, 255, "\xff"},
    };
    // MaskNonVar looks for characters other than letters, digits, '_' and those in the allowed
    // list. With replace 0 it returns the first such character ('-' or 255), or 0 if there is
    // none. With replace 1 it turns each into '_' and returns 1, or -1 when nothing needed a
    // change. An empty text gives -1.
    for (const auto& c : cases) {
        CTxt m(c.text);
        EXPECT_EQ(m.MaskNonVar(c.replace, c.allowed), c.result) << c.text;
        EXPECT_STREQ(m, c.after);
    }
}

TEST(TxtSearch, FindAndField) {
    CTxt t("abcabc");
    // FindChar and FindCharList return the index of the first hit, -2 when nothing is found and -1
    // for a text without a buffer.
    EXPECT_EQ(t.FindChar('c'), 2);
    EXPECT_EQ(t.FindChar('z'), -2);
    EXPECT_EQ(t.FindCharList("xyc"), 2);
    EXPECT_EQ(t.FindCharList("xyz"), -2);
    CTxt none;
    EXPECT_EQ(none.FindChar('a'), -1);
    EXPECT_EQ(none.FindCharList("a"), -1);

    CStringArray a;
    EXPECT_EQ(CTxt::FindStringArray(a, "x"), -1);
    a.Add("One");
    a.Add("Two");
    a.Add("two");
    // FindStringArray matches whole entries ignoring case and returns the first index, so "TWO"
    // finds 1, not 2.
    EXPECT_EQ(CTxt::FindStringArray(a, "TWO"), 1);
    EXPECT_EQ(CTxt::FindStringArray(a, "tw"), -1);

    // GetField stores the part before the delimiter and returns its length. A third argument of 1
    // trims trailing spaces ("name  " gives 4), and 0 keeps them (6). A delimiter of 0, or one
    // that is not found, takes the whole line.
    EXPECT_EQ(t.GetField("name  |value", '|', 1), 4);
    EXPECT_STREQ(t, "name");
    EXPECT_EQ(t.GetField("name  |value", '|', 0), 6);
    EXPECT_EQ(t.GetField("whole line", 0, 0), 10);
    EXPECT_EQ(t.GetField("no delimiter", ';', 0), 12);
}
