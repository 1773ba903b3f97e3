// CTxt formatting: printf, string table ids, message inserts, system error texts.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "Core/Text/Txt.h"

TEST(TxtFormat, PrintfAndLimit) {
    CTxt t;
    // Format returns the length and sizes the buffer to the length plus two, here 11 plus 2 = 13.
    EXPECT_EQ(t.Format("%s=%d (%.2f)", "n", 42, 1.5), 11);
    EXPECT_STREQ(t, "n=42 (1.50)");
    EXPECT_EQ(t.GetCapacity(), 13);

    // Results beyond the limit are cut, never overrun.
    EXPECT_EQ(t.Format("%s%0150000d", "x", 7), CTxt::kMaxFormatLength);
    // The first result would be 1 + 150000 = 150001 characters. It is cut to 100000 with the NUL
    // in place, while results of 99999 and exactly 100000 characters fit whole.
    EXPECT_EQ(t.GetLength(), 100000);
    EXPECT_EQ(std::strlen(t), 100000u);
    EXPECT_EQ(t[0], 'x');
    EXPECT_EQ(t.Format("%099999d", 1), 99999);
    EXPECT_EQ(t.Format("%0100000d", 1), 100000);
    EXPECT_EQ(t[99999], '1');

    std::string big(700, 'b');
    t.Format("%s", big.c_str());
    EXPECT_EQ(std::string(t), big);
}

TEST(TxtFormat, StringTableIds) {
    // Id 61446 is present in the string table and id 1 is not. For an unknown id, both Format and
    // FormatMessage clear the text and return -1.
    ASSERT_NE(LoadStringResource(61446), nullptr);
    EXPECT_EQ(LoadStringResource(1), nullptr);
    CTxt t("old");
    EXPECT_EQ(t.Format(61446u), 23);
    EXPECT_STREQ(t, "PROGxxxxxxxxxxxxxxxxxxx");
    t = "old";
    EXPECT_EQ(t.Format(1u, 5), -1);
    EXPECT_STREQ(t, "");
    t = "old";
    EXPECT_EQ(t.FormatMessage(2u), -1);
    EXPECT_STREQ(t, "");
    EXPECT_EQ(t.FormatMessage(61446u), 23);
}

TEST(TxtFormat, MessageInserts) {
    struct Case {
        const char* fmt;
        const char* want;
    } cases[] = {
        {"%1 and %2", "one and two"},
        {"%2 before %1, %1 again", "two before one, one again"},
        {"100%% done%.", "100% done."},
        {"line%nnext%ttab%rcr", "line\r\nnext\ttab\rcr"},
        {"stop%0here", "stop"},
        {"odd %z end%", "odd %z end%"},
        {"%1!5s!|%2!-4s!|", "  one|two |"},
        {"bang%! space% x", "bang! space x"},
    };
    // FormatMessage replaces %1..%n with the arguments, in any order and as often as they appear.
    // It turns %% into %, %n into CR LF, %t into a tab and %r into CR, and stops at %0. Unknown
    // sequences stay as written, and a % before '.', '!' or a space yields that character alone.
    for (const auto& c : cases) {
        CTxt t;
        EXPECT_EQ(t.FormatMessage(c.fmt, "one", "two"), static_cast<int>(strlen(c.want)));
        EXPECT_STREQ(t, c.want) << c.fmt;
    }

    CTxt t;
    // The !fmt! form reads each argument with that printf conversion, so ints, a long and a double
    // can be mixed. Without it, an argument is read as text.
    t.FormatMessage("%1!d! items, %2!04X!, %3!s!, %4!ld!, %5!.2f!", 12, 255, "txt", 7L, 2.5);
    EXPECT_STREQ(t, "12 items, 00FF, txt, 7, 2.50");
    t.FormatMessage("%2!d! then %1", "first", -3);
    EXPECT_STREQ(t, "-3 then first");
    t.FormatMessage("%1!*d!", "x");  // unsupported form: a plain text insert
    EXPECT_STREQ(t, "x!*d!");
    // Insert numbers may have two digits, so %10 is the tenth argument, not %1 followed by '0'.
    t.FormatMessage("%10 and %1", "a", "b", "c", "d", "e", "f", "g", "h", "i", "ten");
    EXPECT_STREQ(t, "ten and a");
    t = "self";
    // The argument points into the text being rebuilt, and its content still comes through.
    t.FormatMessage("[%1]", t.GetData());
    EXPECT_STREQ(t, "[self]");
    // A null format gives -1.
    EXPECT_EQ(t.FormatMessage(static_cast<const char*>(nullptr)), -1);
}

TEST(TxtFormat, SystemErrorText) {
    CTxt t;
    errno = ENOENT;
    // GetSysErrMsg reads errno, stores strerror's text and returns its length. An unknown code
    // still yields a nonempty text of at most 1000 characters.
    int n = t.GetSysErrMsg();
    EXPECT_EQ(n, static_cast<int>(std::strlen(strerror(ENOENT))));
    EXPECT_STREQ(t, strerror(ENOENT));
    errno = 123456;  // unknown codes still give a text
    EXPECT_GT(t.GetSysErrMsg(), 0);
    EXPECT_LE(t.GetLength(), 1000);
}
